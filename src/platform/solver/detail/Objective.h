#pragma once

#include <vector>

#include "platform/solver/detail/Row.h"

namespace qw::solver::detail {

// What the solver minimises: the weighted errors of the preferences, kept as one row per
// priority and compared lexicographically, the highest priority first. Its cells are always
// parametric symbols; each basic symbol that enters it is substituted away.
//
// Optimality means no non-dummy symbol has a lexicographically negative coefficient vector,
// that is one whose first non-zero coefficient, from the highest priority down, is negative.
class Objective {
public:
    struct Level {
        double priority;
        Row row;
    };

    // Highest priority first.
    const std::vector<Level>& levels() const { return m_levels; }

    void insert(Symbol symbol, double priority, double coefficient);
    void insert(const Row& row, double priority, double coefficient);
    void substitute(Symbol symbol, const Row& row);
    void remove(Symbol symbol);

    // A non-dummy symbol with a lexicographically negative coefficient vector, or an
    // invalid symbol when the objective is optimal: with lowest_id the lowest-id one (Bland's
    // rule), otherwise the one with the most negative coefficient at the highest priority
    // that has any.
    Symbol entering_symbol(bool lowest_id) const;

    // Whether coefficients(a) / a_divisor comes lexicographically before
    // coefficients(b) / b_divisor, ignoring differences within rounding.
    bool ratio_less(Symbol a, double a_divisor, Symbol b, double b_divisor) const;

    // Whether the symbol has no coefficient at any priority.
    bool is_zero_for(Symbol symbol) const;

    // Whether every level's constant is zero, within rounding.
    bool constant_near_zero() const;

    void clear() { m_levels.clear(); }

private:
    Row& level(double priority);

    std::vector<Level> m_levels;
};

} // namespace qw::solver::detail
