#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qw::solver::detail {

// A column of the tableau.
//
// - external: a user variable; unrestricted in sign.
// - slack: turns an inequality into an equation; never negative.
// - error: measures how far a preference is from holding; never negative, and counted in
//   the objective.
// - dummy: marks a required equation so that it can be found again; always zero and never
//   chosen to enter the basis.
class Symbol {
public:
    enum class Type : std::uint8_t {
        invalid,
        external,
        slack,
        error,
        dummy,
    };

    Symbol() = default;
    Symbol(Type type, std::uint64_t id)
        : m_key(id << type_bits | static_cast<std::uint64_t>(type))
    {
    }

    std::uint64_t id() const { return m_key >> type_bits; }
    Type type() const { return static_cast<Type>(m_key & type_mask); }
    bool is_valid() const { return type() != Type::invalid; }
    // Slack and error symbols can be pivoted on: they are bounded below by zero.
    bool is_restricted() const { return type() == Type::slack || type() == Type::error; }

    // Ids are unique, so comparing keys compares ids.
    friend bool operator==(const Symbol& a, const Symbol& b) { return a.m_key == b.m_key; }
    friend bool operator<(const Symbol& a, const Symbol& b) { return a.m_key < b.m_key; }

    struct Hash {
        std::size_t operator()(const Symbol& symbol) const { return std::hash<std::uint64_t>()(symbol.m_key); }
    };

private:
    static constexpr unsigned type_bits = 3;
    static constexpr std::uint64_t type_mask = (1u << type_bits) - 1;

    // The id above the type, in one word: rows are searched by symbol all the time.
    std::uint64_t m_key = 0;
};

} // namespace qw::solver::detail
