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
        : m_id(id)
        , m_type(type)
    {
    }

    std::uint64_t id() const { return m_id; }
    Type type() const { return m_type; }
    bool is_valid() const { return m_type != Type::invalid; }
    // Slack and error symbols can be pivoted on: they are bounded below by zero.
    bool is_restricted() const { return m_type == Type::slack || m_type == Type::error; }

    friend bool operator==(const Symbol& a, const Symbol& b) { return a.m_id == b.m_id; }
    friend bool operator<(const Symbol& a, const Symbol& b) { return a.m_id < b.m_id; }

    struct Hash {
        std::size_t operator()(const Symbol& symbol) const { return std::hash<std::uint64_t>()(symbol.m_id); }
    };

private:
    std::uint64_t m_id = 0;
    Type m_type = Type::invalid;
};

} // namespace qw::solver::detail
