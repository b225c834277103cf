#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/solver/Constraint.h"
#include "platform/solver/UnsatisfiableConstraint.h"
#include "platform/solver/Variable.h"
#include "platform/solver/detail/Objective.h"
#include "platform/solver/detail/Row.h"
#include "platform/solver/detail/Symbol.h"

namespace qw::solver::detail {

// The tableau and the simplex steps behind Solver; see Solver.h for the contract of each
// operation.
//
// Every constraint becomes one equation over symbols. An inequality gains a slack symbol,
// a preference gains error symbols that the objective counts, a required equation gains a
// dummy symbol; the first of these is the constraint's marker, which is how the
// constraint's row is found again when it is removed. The tableau keeps each basic symbol
// as a row over the parametric ones (whose values are zero), so every basic symbol's value
// is its row's constant, and is kept primal feasible (restricted basic symbols are never
// negative) and optimal (the objective has no lexicographically negative coefficient). A
// dummy is basic only for a required equation that repeats others, and its row then holds
// nothing but dummies, so it stays at zero.
//
// A required constraint that cannot hold is found when the artificial variable of phase one
// cannot reach zero: the artificial objective then reads as a combination of constraints
// that proves it positive, and the markers in it name the constraints involved.
//
// Adding a constraint substitutes the current rows into it, makes one of its symbols basic
// and re-optimises with the primal simplex; removing one pivots its marker into the basis
// and drops that row. A suggested value only shifts constants, which can break feasibility
// but not optimality, so the dual simplex repairs just the rows that went negative.
class SolverImpl {
public:
    std::optional<UnsatisfiableConstraint> try_add_constraint(const Constraint& constraint);
    void remove_constraint(const Constraint& constraint);
    bool has_constraint(const Constraint& constraint) const { return m_constraints.contains(constraint); }

    void add_edit_variable(const Variable& variable, Strength strength);
    void remove_edit_variable(const Variable& variable);
    bool has_edit_variable(const Variable& variable) const { return m_edits.contains(variable); }
    void suggest_value(const Variable& variable, double value);

    void update_variables();
    void reset();

private:
    struct Tag {
        Symbol marker;
        Symbol other;
    };
    struct EditInfo {
        Tag tag;
        Constraint constraint;
        double constant;
    };
    struct VariableInfo {
        Symbol symbol;
        // Constraints in the solver that use the variable.
        std::size_t uses = 0;
    };
    using RowMap = std::unordered_map<Symbol, Row, Symbol::Hash>;

    Symbol new_symbol(Symbol::Type type) { return Symbol(type, m_next_id++); }
    Symbol symbol_for(const Variable& variable);

    Row create_row(const Constraint& constraint, Tag& tag);
    static Symbol choose_subject(const Row& row, const Tag& tag);
    static bool all_dummies(const Row& row);
    bool add_with_artificial_variable(const Row& row, std::vector<Symbol>& certificate);
    std::vector<Constraint> required_constraints_marked_by(const std::vector<Symbol>& markers) const;
    void forget_unused_variables(const Constraint& constraint);

    void substitute(Symbol symbol, const Row& row);
    void pivot(RowMap::iterator leaving, Symbol entering);
    void optimize(const Objective& objective);
    void dual_optimize();
    // The ratio test; ratio receives how far the entering symbol can grow.
    RowMap::iterator leaving_row(Symbol entering, double& ratio);
    Symbol dual_entering_symbol(const Row& row) const;
    RowMap::iterator marker_leaving_row(Symbol marker);
    void remove_marker_effects(Symbol marker, Strength strength);

    std::unordered_map<Constraint, Tag, Constraint::Hash, Constraint::Same> m_constraints;
    std::unordered_map<Variable, VariableInfo, Variable::Hash, Variable::Same> m_variables;
    std::unordered_map<Variable, EditInfo, Variable::Hash, Variable::Same> m_edits;
    RowMap m_rows;
    std::vector<Symbol> m_infeasible_rows;
    Objective m_objective;
    std::unique_ptr<Objective> m_artificial;
    std::uint64_t m_next_id = 1;
};

} // namespace qw::solver::detail
