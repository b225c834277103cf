/*
 * Stores a row's cells sorted by symbol id, finds them by binary search, and drops any coefficient
 * that lands within epsilon of zero. A 64-bit mask of ids modulo 64 lets remove, coefficient_for
 * and substitute skip the search for symbols the row cannot hold. Every insertion sets the mask
 * and only a full merge rebuilds it, while erasing a cell never clears a bit, so it may
 * over-report but never under-report. solve_for rewrites a row for a new basic symbol, and
 * substitute folds such a row into the rows that mention it.
 */
#include "platform/solver/detail/Row.h"

#include <algorithm>
#include <cassert>

namespace qw::solver::detail {

std::vector<Row::Cell>::iterator Row::find(Symbol symbol)
{
    return std::lower_bound(m_cells.begin(), m_cells.end(), symbol,
        [](const Cell& cell, Symbol s) { return cell.symbol < s; });
}

std::vector<Row::Cell>::const_iterator Row::find(Symbol symbol) const
{
    return std::lower_bound(m_cells.begin(), m_cells.end(), symbol,
        [](const Cell& cell, Symbol s) { return cell.symbol < s; });
}

double Row::add(double value)
{
    m_constant += value;
    return m_constant;
}

void Row::insert(Symbol symbol, double coefficient)
{
    auto it = find(symbol);
    // An existing cell absorbs the addition and is erased when the sum cancels, as 2 plus -2 does.
    // A new cell is made only for a coefficient that is not negligible.
    if (it != m_cells.end() && it->symbol == symbol) {
        it->coefficient += coefficient;
        if (near_zero(it->coefficient))
            m_cells.erase(it);
    } else if (!near_zero(coefficient)) {
        m_cells.insert(it, Cell { symbol, coefficient });
        m_mask |= bit(symbol);
    }
}

void Row::insert(const Row& other, double coefficient)
{
    m_constant += other.m_constant * coefficient;
    // Rows of at most two cells are added one cell at a time through the single-symbol insert.
    if (other.m_cells.size() <= 2) {
        for (const Cell& cell : other.m_cells)
            insert(cell.symbol, cell.coefficient * coefficient);
        return;
    }
    // Both rows are sorted: merge them in one pass, into a buffer that is kept from one
    // merge to the next (it takes this row's old cells in exchange), so that pivots on
    // long rows do not allocate each time.
    thread_local std::vector<Cell> merged;
    merged.clear();
    merged.reserve(m_cells.size() + other.m_cells.size());
    // The mask is rebuilt from the merged cells alone, so bits of cells that cancel are cleared.
    m_mask = 0;
    auto a = m_cells.begin();
    auto b = other.m_cells.begin();
    while (a != m_cells.end() || b != other.m_cells.end()) {
        if (b == other.m_cells.end() || (a != m_cells.end() && a->symbol < b->symbol)) {
            m_mask |= bit(a->symbol);
            merged.push_back(*a++);
        } else if (a == m_cells.end() || b->symbol < a->symbol) {
            double value = b->coefficient * coefficient;
            if (!near_zero(value)) {
                m_mask |= bit(b->symbol);
                merged.push_back(Cell { b->symbol, value });
            }
            ++b;
        } else {
            double value = a->coefficient + b->coefficient * coefficient;
            if (!near_zero(value)) {
                m_mask |= bit(a->symbol);
                merged.push_back(Cell { a->symbol, value });
            }
            ++a;
            ++b;
        }
    }
    m_cells.swap(merged);
}

void Row::remove(Symbol symbol)
{
    if (!may_hold(symbol))
        return;
    auto it = find(symbol);
    if (it != m_cells.end() && it->symbol == symbol)
        m_cells.erase(it);
}

void Row::reverse_sign()
{
    m_constant = -m_constant;
    for (Cell& cell : m_cells)
        cell.coefficient = -cell.coefficient;
}

void Row::solve_for(Symbol symbol)
{
    auto it = find(symbol);
    assert(it != m_cells.end() && it->symbol == symbol);
    // Dividing by minus the coefficient isolates the symbol: 0 = 4 + 2x - y gives x = -2 + 0.5y.
    double factor = -1.0 / it->coefficient;
    m_cells.erase(it);
    m_constant *= factor;
    for (Cell& cell : m_cells)
        cell.coefficient *= factor;
}

void Row::solve_for(Symbol lhs, Symbol rhs)
{
    // Moving lhs to the right side first gives 0 = constant + cells - lhs, the form the one-symbol
    // solve_for expects.
    insert(lhs, -1.0);
    solve_for(rhs);
}

double Row::coefficient_for(Symbol symbol) const
{
    if (!may_hold(symbol))
        return 0.0;
    auto it = find(symbol);
    return it != m_cells.end() && it->symbol == symbol ? it->coefficient : 0.0;
}

bool Row::substitute(Symbol symbol, const Row& row)
{
    if (!may_hold(symbol))
        return false;
    auto it = find(symbol);
    if (it == m_cells.end() || !(it->symbol == symbol))
        return false;
    double coefficient = it->coefficient;
    // The cell is erased before the merge, so coefficient times the replacement row takes its
    // place.
    m_cells.erase(it);
    insert(row, coefficient);
    return true;
}

} // namespace qw::solver::detail
