#pragma once

#include <cstdint>
#include <vector>

#include "platform/solver/detail/Symbol.h"

namespace qw::solver::detail {

// A row of the tableau: constant + sum of coefficient * symbol.
//
// A row in the solver's row map, keyed by its basic symbol b, reads b = constant + cells.
// A row that is being built reads 0 = constant + cells until solve_for() makes one of its
// symbols basic. Cells are kept sorted by symbol id, and a coefficient that comes within
// epsilon of zero is dropped, so that rounding never leaves phantom entries behind.
class Row {
public:
    static constexpr double epsilon = 1.0e-8;

    struct Cell {
        Symbol symbol;
        double coefficient;
    };

    explicit Row(double constant = 0.0)
        : m_constant(constant)
    {
    }

    const std::vector<Cell>& cells() const { return m_cells; }
    double constant() const { return m_constant; }

    // Adds to the constant and returns the new constant.
    double add(double value);

    // Adds coefficient * symbol.
    void insert(Symbol symbol, double coefficient = 1.0);

    // Adds coefficient * other, constant included.
    void insert(const Row& other, double coefficient = 1.0);

    void remove(Symbol symbol);

    void reverse_sign();

    // Turns 0 = constant + cells into symbol = ..., removing the symbol's cell. The symbol
    // must be in the row.
    void solve_for(Symbol symbol);

    // Turns lhs = constant + cells into rhs = ..., where rhs is in the row.
    void solve_for(Symbol lhs, Symbol rhs);

    double coefficient_for(Symbol symbol) const;

    // Replaces symbol, if present, by the right side of its row. Returns whether it was.
    bool substitute(Symbol symbol, const Row& row);

    static bool near_zero(double value) { return value < epsilon && value > -epsilon; }

private:
    static std::uint64_t bit(Symbol symbol) { return std::uint64_t(1) << (symbol.id() & 63); }
    // Whether the row may hold the symbol: a false answer is sure, a true one is not.
    bool may_hold(Symbol symbol) const { return m_mask & bit(symbol); }

    std::vector<Cell>::iterator find(Symbol symbol);
    std::vector<Cell>::const_iterator find(Symbol symbol) const;

    std::vector<Cell> m_cells;
    double m_constant;
    // A bit for each symbol id modulo 64 that has been in the row since the cells were last
    // rebuilt: most rows of a large tableau do not hold a given symbol, and this says so
    // without a search.
    std::uint64_t m_mask = 0;
};

} // namespace qw::solver::detail
