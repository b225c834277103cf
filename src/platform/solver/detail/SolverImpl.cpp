#include "platform/solver/detail/SolverImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "platform/solver/BadRequiredStrength.h"
#include "platform/solver/DuplicateConstraint.h"
#include "platform/solver/DuplicateEditVariable.h"
#include "platform/solver/InternalSolverError.h"
#include "platform/solver/UnknownConstraint.h"
#include "platform/solver/UnknownEditVariable.h"

namespace qw::solver::detail {

namespace {

void check_finite(const Constraint& constraint)
{
    const Expression& expression = constraint.expression();
    bool finite = std::isfinite(expression.constant());
    for (const Term& term : expression.terms())
        finite = finite && std::isfinite(term.coefficient());
    if (!finite)
        throw std::invalid_argument("a constraint's numbers must be finite: " + constraint.to_string());
}

} // namespace

std::optional<UnsatisfiableConstraint> SolverImpl::try_add_constraint(const Constraint& constraint)
{
    if (m_constraints.contains(constraint))
        throw DuplicateConstraint(constraint);
    check_finite(constraint);

    Tag tag;
    Row row = create_row(constraint, tag);
    Symbol subject = choose_subject(row, tag);

    // A row of dummies alone is a combination of required equations: it either holds
    // already, and its own dummy can stand as its basic symbol, or it never can.
    if (!subject.is_valid() && all_dummies(row)) {
        if (!Row::near_zero(row.constant())) {
            std::vector<Symbol> markers;
            for (const Row::Cell& cell : row.cells())
                markers.push_back(cell.symbol);
            forget_unused_variables(constraint);
            return UnsatisfiableConstraint(constraint, required_constraints_marked_by(markers));
        }
        subject = tag.marker;
    }

    if (subject.is_valid()) {
        row.solve_for(subject);
        substitute(subject, row);
        m_rows.insert_or_assign(subject, std::move(row));
    } else {
        std::vector<Symbol> certificate;
        if (!add_with_artificial_variable(row, certificate)) {
            forget_unused_variables(constraint);
            // The artificial pivots kept the tableau feasible but not necessarily optimal.
            optimize(m_objective);
            m_infeasible_rows.clear();
            return UnsatisfiableConstraint(constraint, required_constraints_marked_by(certificate));
        }
    }

    m_constraints.emplace(constraint, tag);
    for (const Term& term : constraint.expression().terms())
        ++m_variables.at(term.variable()).uses;
    optimize(m_objective);
    // The primal simplex keeps every row feasible; what it listed was rounding.
    m_infeasible_rows.clear();
    return std::nullopt;
}

void SolverImpl::remove_constraint(const Constraint& constraint)
{
    auto found = m_constraints.find(constraint);
    if (found == m_constraints.end())
        throw UnknownConstraint(constraint);
    Tag tag = found->second;
    m_constraints.erase(found);

    // The errors leave the objective before any pivot, or the substitutions below would
    // carry them into it again.
    if (tag.marker.type() == Symbol::Type::error)
        remove_marker_effects(tag.marker, constraint.strength());
    if (tag.other.type() == Symbol::Type::error)
        remove_marker_effects(tag.other, constraint.strength());

    auto basic = m_rows.find(tag.marker);
    if (basic != m_rows.end()) {
        m_rows.erase(basic);
    } else {
        // When no row holds the marker, nothing in the tableau depends on the constraint.
        auto leaving = marker_leaving_row(tag.marker);
        if (leaving != m_rows.end()) {
            Symbol leaving_symbol = leaving->first;
            Row row = std::move(leaving->second);
            m_rows.erase(leaving);
            row.solve_for(leaving_symbol, tag.marker);
            substitute(tag.marker, row);
        }
    }

    for (const Term& term : constraint.expression().terms()) {
        auto it = m_variables.find(term.variable());
        if (it != m_variables.end() && it->second.uses > 0)
            --it->second.uses;
    }
    forget_unused_variables(constraint);
    optimize(m_objective);
    m_infeasible_rows.clear();
}

void SolverImpl::add_edit_variable(const Variable& variable, Strength strength)
{
    if (m_edits.contains(variable))
        throw DuplicateEditVariable(variable);
    if (strength.is_required())
        throw BadRequiredStrength();
    // The edit starts at the variable's current value rather than at 0, so that adding it
    // to a solved layout does not pull the variable away before the first suggestion.
    double start = variable.value();
    Constraint constraint(Expression({ Term(variable) }, -start), Relation::equal, strength);
    try_add_constraint(constraint);
    m_edits.emplace(variable, EditInfo { m_constraints.at(constraint), constraint, start });
}

void SolverImpl::remove_edit_variable(const Variable& variable)
{
    auto found = m_edits.find(variable);
    if (found == m_edits.end())
        throw UnknownEditVariable(variable);
    Constraint constraint = found->second.constraint;
    m_edits.erase(found);
    remove_constraint(constraint);
}

void SolverImpl::suggest_value(const Variable& variable, double value)
{
    auto found = m_edits.find(variable);
    if (found == m_edits.end())
        throw UnknownEditVariable(variable);
    if (!std::isfinite(value))
        throw std::invalid_argument("a suggested value must be finite");
    EditInfo& info = found->second;
    double delta = value - info.constant;
    info.constant = value;

    // The edit reads "variable - constant = error+ - error-". Moving the constant by delta
    // is the same as moving error+ by delta, which only shifts row constants.
    auto row = m_rows.find(info.tag.marker);
    if (row != m_rows.end()) {
        if (row->second.add(-delta) < 0.0)
            m_infeasible_rows.push_back(row->first);
    } else if (row = m_rows.find(info.tag.other); row != m_rows.end()) {
        if (row->second.add(delta) < 0.0)
            m_infeasible_rows.push_back(row->first);
    } else {
        for (auto& [basic, r] : m_rows) {
            double coefficient = r.coefficient_for(info.tag.marker);
            if (coefficient != 0.0 && r.add(delta * coefficient) < 0.0 && basic.type() != Symbol::Type::external)
                m_infeasible_rows.push_back(basic);
        }
    }
    dual_optimize();
}

void SolverImpl::update_variables()
{
    for (auto& [variable, info] : m_variables) {
        auto row = m_rows.find(info.symbol);
        // Adding 0.0 turns a -0.0 into 0.0.
        variable.set_value((row == m_rows.end() ? 0.0 : row->second.constant()) + 0.0);
    }
}

void SolverImpl::reset()
{
    m_constraints.clear();
    m_variables.clear();
    m_edits.clear();
    m_rows.clear();
    m_infeasible_rows.clear();
    m_objective.clear();
    m_artificial.reset();
    m_next_id = 1;
}

Symbol SolverImpl::symbol_for(const Variable& variable)
{
    auto [it, inserted] = m_variables.try_emplace(variable);
    if (inserted)
        it->second.symbol = new_symbol(Symbol::Type::external);
    return it->second.symbol;
}

Row SolverImpl::create_row(const Constraint& constraint, Tag& tag)
{
    const Expression& expression = constraint.expression();
    Row row(expression.constant());
    for (const Term& term : expression.terms()) {
        Symbol symbol = symbol_for(term.variable());
        if (Row::near_zero(term.coefficient()))
            continue;
        if (auto basic = m_rows.find(symbol); basic != m_rows.end())
            row.insert(basic->second, term.coefficient());
        else
            row.insert(symbol, term.coefficient());
    }

    Strength strength = constraint.strength();
    switch (constraint.relation()) {
    case Relation::less_or_equal:
    case Relation::greater_or_equal: {
        // expression <= 0 becomes expression + slack = 0, and >= the mirror image.
        double sign = constraint.relation() == Relation::less_or_equal ? 1.0 : -1.0;
        tag.marker = new_symbol(Symbol::Type::slack);
        row.insert(tag.marker, sign);
        if (!strength.is_required()) {
            tag.other = new_symbol(Symbol::Type::error);
            row.insert(tag.other, -sign);
            m_objective.insert(tag.other, strength.priority(), strength.weight());
        }
        break;
    }
    case Relation::equal:
        if (!strength.is_required()) {
            // expression = error+ - error-.
            tag.marker = new_symbol(Symbol::Type::error);
            tag.other = new_symbol(Symbol::Type::error);
            row.insert(tag.marker, -1.0);
            row.insert(tag.other, 1.0);
            m_objective.insert(tag.marker, strength.priority(), strength.weight());
            m_objective.insert(tag.other, strength.priority(), strength.weight());
        } else {
            tag.marker = new_symbol(Symbol::Type::dummy);
            row.insert(tag.marker, 1.0);
        }
        break;
    }

    if (row.constant() < 0.0)
        row.reverse_sign();
    return row;
}

Symbol SolverImpl::choose_subject(const Row& row, const Tag& tag)
{
    // An unrestricted variable can take any value, so it is the easiest subject. Failing
    // that, a new slack or error symbol with a negative coefficient keeps the row's
    // (non-negative) constant feasible.
    for (const Row::Cell& cell : row.cells()) {
        if (cell.symbol.type() == Symbol::Type::external)
            return cell.symbol;
    }
    if (tag.marker.is_restricted() && row.coefficient_for(tag.marker) < 0.0)
        return tag.marker;
    if (tag.other.is_restricted() && row.coefficient_for(tag.other) < 0.0)
        return tag.other;
    return Symbol();
}

bool SolverImpl::all_dummies(const Row& row)
{
    return std::all_of(row.cells().begin(), row.cells().end(),
        [](const Row::Cell& cell) { return cell.symbol.type() == Symbol::Type::dummy; });
}

bool SolverImpl::add_with_artificial_variable(const Row& row, std::vector<Symbol>& certificate)
{
    // Phase one: an artificial slack stands for the row's value, and the simplex drives it
    // to zero. If it cannot, the row cannot hold with the required constraints.
    Symbol artificial = new_symbol(Symbol::Type::slack);
    m_rows.insert_or_assign(artificial, row);
    m_artificial = std::make_unique<Objective>();
    m_artificial->insert(row, 1.0, 1.0);
    optimize(*m_artificial);
    bool success = m_artificial->constant_near_zero();
    if (!success) {
        // At the optimum the artificial objective reads a = c + sum of k * s with c > 0 and
        // k >= 0 for every slack: a combination of constraints that proves a > 0. The
        // markers in it name the constraints involved.
        for (const Row::Cell& cell : m_artificial->levels().front().row.cells())
            certificate.push_back(cell.symbol);
    }
    m_artificial.reset();

    auto basic = m_rows.find(artificial);
    if (basic != m_rows.end()) {
        Row artificial_row = std::move(basic->second);
        m_rows.erase(basic);
        // On failure the artificial symbol is basic and nothing else refers to it:
        // dropping its row leaves exactly the tableau of the constraints already added.
        if (!success || artificial_row.cells().empty())
            return success;
        // It is basic at zero: any symbol of its row can take its place. A dummy is a
        // last resort, for a row that merely repeats required equations.
        Symbol entering;
        for (auto wanted : { Symbol::Type::slack, Symbol::Type::error, Symbol::Type::external, Symbol::Type::dummy }) {
            for (const Row::Cell& cell : artificial_row.cells()) {
                if (cell.symbol.type() == wanted) {
                    entering = cell.symbol;
                    break;
                }
            }
            if (entering.is_valid())
                break;
        }
        artificial_row.solve_for(artificial, entering);
        substitute(entering, artificial_row);
        m_rows.insert_or_assign(entering, std::move(artificial_row));
    }
    for (auto& [symbol, r] : m_rows)
        r.remove(artificial);
    m_objective.remove(artificial);
    return success;
}

std::vector<Constraint> SolverImpl::required_constraints_marked_by(const std::vector<Symbol>& markers) const
{
    std::unordered_set<Symbol, Symbol::Hash> wanted(markers.begin(), markers.end());
    std::vector<std::pair<Symbol, Constraint>> found;
    for (const auto& [constraint, tag] : m_constraints) {
        if (constraint.strength().is_required() && wanted.contains(tag.marker))
            found.emplace_back(tag.marker, constraint);
    }
    // Markers are numbered as constraints arrive: report them in the order they were added.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Constraint> constraints;
    for (auto& [marker, constraint] : found)
        constraints.push_back(std::move(constraint));
    return constraints;
}

void SolverImpl::forget_unused_variables(const Constraint& constraint)
{
    // A variable no constraint mentions any more is in no row but its own, if it is
    // basic, so that row can go with it.
    for (const Term& term : constraint.expression().terms()) {
        auto it = m_variables.find(term.variable());
        if (it == m_variables.end() || it->second.uses > 0)
            continue;
        m_rows.erase(it->second.symbol);
        m_variables.erase(it);
    }
}

void SolverImpl::substitute(Symbol symbol, const Row& row)
{
    for (auto& [basic, r] : m_rows) {
        if (r.substitute(symbol, row) && basic.type() != Symbol::Type::external && r.constant() < 0.0)
            m_infeasible_rows.push_back(basic);
    }
    m_objective.substitute(symbol, row);
    if (m_artificial)
        m_artificial->substitute(symbol, row);
}

void SolverImpl::pivot(RowMap::iterator leaving, Symbol entering)
{
    Symbol leaving_symbol = leaving->first;
    Row row = std::move(leaving->second);
    m_rows.erase(leaving);
    row.solve_for(leaving_symbol, entering);
    substitute(entering, row);
    m_rows.insert_or_assign(entering, std::move(row));
}

void SolverImpl::optimize(const Objective& objective)
{
    // The most negative cost enters, which takes far fewer pivots than the lowest id.
    // Layouts are highly degenerate (many pivots leave the objective where it was), and
    // long degenerate runs are normal; only a run longer than the tableau switches to the
    // lowest id (Bland's rule) until the objective moves again, so the simplex cannot
    // cycle.
    const std::size_t degenerate_limit = m_rows.size() + 64;
    std::size_t degenerate_run = 0;
    for (;;) {
        Symbol entering = objective.entering_symbol(degenerate_run > degenerate_limit);
        if (!entering.is_valid())
            return;
        double ratio = 0.0;
        auto leaving = leaving_row(entering, ratio);
        if (leaving == m_rows.end())
            throw InternalSolverError("the objective is unbounded");
        degenerate_run = Row::near_zero(ratio) ? degenerate_run + 1 : 0;
        pivot(leaving, entering);
    }
}

void SolverImpl::dual_optimize()
{
    // Rows are repaired in the reverse order they went negative. A run of degenerate pivots
    // (the entering symbol costs nothing, so the objective stays) longer than the tableau
    // switches for good to the lowest-id negative row, Bland's rule for the dual simplex,
    // so that it cannot cycle either.
    const std::size_t degenerate_limit = m_rows.size() + 64;
    std::size_t degenerate_run = 0;
    bool lowest_id = false;
    for (;;) {
        auto leaving = m_rows.end();
        lowest_id = lowest_id || degenerate_run > degenerate_limit;
        if (lowest_id) {
            m_infeasible_rows.clear();
            for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
                const Row& row = it->second;
                if (it->first.type() != Symbol::Type::external && row.constant() < 0.0 && !Row::near_zero(row.constant())
                    && (leaving == m_rows.end() || it->first < leaving->first))
                    leaving = it;
            }
            if (leaving == m_rows.end())
                return;
        } else {
            if (m_infeasible_rows.empty())
                return;
            leaving = m_rows.find(m_infeasible_rows.back());
            m_infeasible_rows.pop_back();
            if (leaving == m_rows.end() || leaving->second.constant() >= 0.0 || Row::near_zero(leaving->second.constant()))
                continue;
        }
        Symbol entering = dual_entering_symbol(leaving->second);
        if (!entering.is_valid())
            throw InternalSolverError("the dual simplex found no entering symbol");
        degenerate_run = m_objective.is_zero_for(entering) ? degenerate_run + 1 : 0;
        pivot(leaving, entering);
    }
}

SolverImpl::RowMap::iterator SolverImpl::leaving_row(Symbol entering, double& ratio)
{
    // The ratio test: the restricted row that first reaches zero as the entering symbol
    // grows. Ties go to the lowest id, which with the entering rule avoids cycling.
    auto best = m_rows.end();
    double best_ratio = std::numeric_limits<double>::max();
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        if (it->first.type() == Symbol::Type::external)
            continue;
        double coefficient = it->second.coefficient_for(entering);
        if (coefficient >= 0.0)
            continue;
        double ratio = -it->second.constant() / coefficient;
        if (ratio < best_ratio || (ratio == best_ratio && it->first < best->first)) {
            best_ratio = ratio;
            best = it;
        }
    }
    ratio = best_ratio;
    return best;
}

Symbol SolverImpl::dual_entering_symbol(const Row& row) const
{
    // The symbol whose objective cost per unit of repair is lowest keeps the objective
    // optimal.
    Symbol best;
    double best_coefficient = 0.0;
    for (const Row::Cell& cell : row.cells()) {
        if (cell.coefficient <= 0.0 || cell.symbol.type() == Symbol::Type::dummy)
            continue;
        if (!best.is_valid() || m_objective.ratio_less(cell.symbol, cell.coefficient, best, best_coefficient)) {
            best = cell.symbol;
            best_coefficient = cell.coefficient;
        }
    }
    return best;
}

SolverImpl::RowMap::iterator SolverImpl::marker_leaving_row(Symbol marker)
{
    // A dummy's row comes first: a basic dummy stands for required equations that repeat
    // others, its row holds nothing but dummies and so stays at zero. Pivoting the marker
    // out through any other row would carry slacks into such rows, and the repeated
    // equations would no longer be enforced. Then a restricted row that the marker would
    // drive to zero first, a restricted row it would move away from zero least, and last
    // any unrestricted row.
    auto end = m_rows.end();
    auto first = end, second = end, third = end;
    double first_ratio = std::numeric_limits<double>::max();
    double second_ratio = std::numeric_limits<double>::max();
    for (auto it = m_rows.begin(); it != end; ++it) {
        double coefficient = it->second.coefficient_for(marker);
        if (coefficient == 0.0)
            continue;
        if (it->first.type() == Symbol::Type::dummy)
            return it;
        // Ties go to the lowest id, so that the result does not depend on the map's order.
        if (it->first.type() == Symbol::Type::external) {
            if (third == end || it->first < third->first)
                third = it;
        } else if (coefficient < 0.0) {
            double ratio = -it->second.constant() / coefficient;
            if (ratio < first_ratio || (ratio == first_ratio && it->first < first->first)) {
                first_ratio = ratio;
                first = it;
            }
        } else {
            double ratio = it->second.constant() / coefficient;
            if (ratio < second_ratio || (ratio == second_ratio && it->first < second->first)) {
                second_ratio = ratio;
                second = it;
            }
        }
    }
    return first != end ? first : second != end ? second : third;
}

void SolverImpl::remove_marker_effects(Symbol marker, Strength strength)
{
    if (auto basic = m_rows.find(marker); basic != m_rows.end())
        m_objective.insert(basic->second, strength.priority(), -strength.weight());
    else
        m_objective.insert(marker, strength.priority(), -strength.weight());
}

} // namespace qw::solver::detail
