#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qw::runtime {

// An interned name. Two symbols with the same text have the same id, so comparing and
// hashing them is an integer operation; method tables and instance variables are keyed
// by symbols. Interning is thread-safe; symbols are never freed.
class Symbol {
public:
    Symbol(std::string_view text) : id_(intern(text)) { }
    Symbol(const char* text) : Symbol(std::string_view(text)) { }
    Symbol(const std::string& text) : Symbol(std::string_view(text)) { }

    // The text of the symbol, without a colon. The reference stays valid for ever.
    const std::string& name() const;
    std::uint32_t id() const { return id_; }

    friend bool operator==(Symbol a, Symbol b) { return a.id_ == b.id_; }
    // Orders by id (the order of interning), for use as a key of ordered containers.
    friend std::strong_ordering operator<=>(Symbol a, Symbol b) { return a.id_ <=> b.id_; }

private:
    static std::uint32_t intern(std::string_view text);
    std::uint32_t id_;
};

inline namespace literals {
inline Symbol operator""_sym(const char* text, std::size_t length) { return Symbol(std::string_view(text, length)); }
}

}

template <>
struct std::hash<qw::runtime::Symbol> {
    std::size_t operator()(qw::runtime::Symbol s) const noexcept { return std::hash<std::uint32_t>()(s.id()); }
};
