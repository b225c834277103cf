#pragma once

#include <memory>
#include <optional>

#include "platform/solver/BadRequiredStrength.h"
#include "platform/solver/Constraint.h"
#include "platform/solver/DuplicateConstraint.h"
#include "platform/solver/DuplicateEditVariable.h"
#include "platform/solver/InternalSolverError.h"
#include "platform/solver/Operators.h"
#include "platform/solver/Strength.h"
#include "platform/solver/UnknownConstraint.h"
#include "platform/solver/UnknownEditVariable.h"
#include "platform/solver/UnsatisfiableConstraint.h"
#include "platform/solver/Variable.h"

namespace qw::solver {

namespace detail {
class SolverImpl;
}

// An incremental Cassowary solver for linear equalities and inequalities, each required or
// preferred with a strength (see Strength for how priorities compare).
//
// Required constraints always hold; among the solutions that satisfy them the solver picks
// one that minimises the errors of the preferences, the highest priority first. Every
// change re-optimises from the current solution rather than from scratch. Values reach the
// variables only through update_variables().
//
// After any error the solver is as it was before the call that raised it.
class Solver {
public:
    Solver();
    ~Solver();
    Solver(Solver&&) noexcept;
    Solver& operator=(Solver&&) noexcept;
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    // Throws DuplicateConstraint if the constraint is in the solver already,
    // UnsatisfiableConstraint if it is required and cannot hold with the required
    // constraints in the solver (which then stays without it), and std::invalid_argument
    // if it has a number that is not finite.
    void add_constraint(const Constraint& constraint);

    // As add_constraint, except that an unsatisfiable constraint is returned rather than
    // thrown: the error names the rejected constraint and the ones it conflicts with.
    std::optional<UnsatisfiableConstraint> try_add_constraint(const Constraint& constraint);

    // Throws UnknownConstraint if the constraint is not in the solver.
    void remove_constraint(const Constraint& constraint);

    bool has_constraint(const Constraint& constraint) const;

    // Makes the variable take suggested values, with the given strength: a preference
    // "variable == suggestion" that starts at the variable's current value. Throws
    // DuplicateEditVariable if it is an edit variable already and BadRequiredStrength if
    // the strength is required.
    void add_edit_variable(const Variable& variable, Strength strength);

    // Throws UnknownEditVariable if the variable is not an edit variable.
    void remove_edit_variable(const Variable& variable);

    bool has_edit_variable(const Variable& variable) const;

    // Throws UnknownEditVariable if the variable is not an edit variable, and
    // std::invalid_argument if the value is not finite.
    void suggest_value(const Variable& variable, double value);

    // Writes the current solution into the variables of the solver's constraints.
    void update_variables();

    // Removes every constraint and edit variable.
    void reset();

private:
    std::unique_ptr<detail::SolverImpl> m_impl;
};

} // namespace qw::solver
