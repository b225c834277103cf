/*
 * Keeps one row per priority, sorted from the highest priority down, adding a level the first time
 * a priority is inserted and applying substitutions and removals to every level. Its queries read
 * the levels in that order, so a higher level always decides before a lower one.
 */
#include "platform/solver/detail/Objective.h"

#include <algorithm>
#include <cmath>

namespace qw::solver::detail {

Row& Objective::level(double priority)
{
    // Finds the first level whose priority is not above the requested one, so inserting there
    // keeps the descending order: with levels 3 and 1, priority 2 goes between them.
    auto it = std::find_if(m_levels.begin(), m_levels.end(),
        [priority](const Level& level) { return level.priority <= priority; });
    if (it == m_levels.end() || it->priority != priority)
        it = m_levels.insert(it, Level { priority, Row() });
    return it->row;
}

void Objective::insert(Symbol symbol, double priority, double coefficient)
{
    level(priority).insert(symbol, coefficient);
}

void Objective::insert(const Row& row, double priority, double coefficient)
{
    level(priority).insert(row, coefficient);
}

void Objective::substitute(Symbol symbol, const Row& row)
{
    for (Level& level : m_levels)
        level.row.substitute(symbol, row);
}

void Objective::remove(Symbol symbol)
{
    for (Level& level : m_levels)
        level.row.remove(symbol);
}

Symbol Objective::entering_symbol(bool lowest_id) const
{
    Symbol best;
    double best_coefficient = 0.0;
    for (std::size_t index = 0; index < m_levels.size(); ++index) {
        for (const Row::Cell& cell : m_levels[index].row.cells()) {
            // Cells are sorted by id, so under Bland's rule no later cell of this level can beat
            // an existing candidate.
            if (lowest_id && best.is_valid() && !(cell.symbol < best))
                break;
            if (cell.coefficient >= 0.0 || cell.symbol.type() == Symbol::Type::dummy)
                continue;
            if (!lowest_id && best.is_valid() && cell.coefficient >= best_coefficient)
                continue;
            bool decided_higher = false;
            // A non-zero coefficient at a higher level already fixes the sign of the symbol's
            // vector, so this level must not decide it.
            for (std::size_t higher = 0; higher < index && !decided_higher; ++higher)
                decided_higher = m_levels[higher].row.coefficient_for(cell.symbol) != 0.0;
            if (decided_higher)
                continue;
            best = cell.symbol;
            best_coefficient = cell.coefficient;
            if (lowest_id)
                break;
        }
        // Without Bland's rule, the first level that offers a candidate wins and lower levels are
        // never consulted.
        if (!lowest_id && best.is_valid())
            break;
    }
    return best;
}

bool Objective::ratio_less(Symbol a, double a_divisor, Symbol b, double b_divisor) const
{
    for (const Level& level : m_levels) {
        double ra = level.row.coefficient_for(a) / a_divisor;
        double rb = level.row.coefficient_for(b) / b_divisor;
        // The tolerance is relative: ratios 1000 and 1000.000001 differ by 1e-6, which is under
        // 1e-8 × 1000 = 1e-5, so they count as equal and the next level decides.
        double tolerance = Row::epsilon * std::max({ 1.0, std::fabs(ra), std::fabs(rb) });
        if (std::fabs(ra - rb) > tolerance)
            return ra < rb;
    }
    return false;
}

bool Objective::is_zero_for(Symbol symbol) const
{
    return std::all_of(m_levels.begin(), m_levels.end(),
        [symbol](const Level& level) { return level.row.coefficient_for(symbol) == 0.0; });
}

bool Objective::constant_near_zero() const
{
    return std::all_of(m_levels.begin(), m_levels.end(),
        [](const Level& level) { return Row::near_zero(level.row.constant()); });
}

} // namespace qw::solver::detail
