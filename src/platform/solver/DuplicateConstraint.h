/*
 * An error that carries the constraint added twice; its message includes the constraint's readable
 * form.
 */
#pragma once

#include "platform/solver/Constraint.h"
#include "platform/solver/SolverError.h"

namespace qw::solver {

// The constraint is already in the solver.
class DuplicateConstraint : public SolverError {
public:
    // The message is built from constraint before it is moved into the member.
    explicit DuplicateConstraint(Constraint constraint)
        : SolverError("duplicate constraint: " + constraint.to_string())
        , m_constraint(std::move(constraint))
    {
    }

    const Constraint& constraint() const { return m_constraint; }

private:
    Constraint m_constraint;
};

} // namespace qw::solver
