/*
 * An error for a constraint the solver does not hold, keeping that handle so a caller can compare
 * it with same_as.
 */
#pragma once

#include "platform/solver/Constraint.h"
#include "platform/solver/SolverError.h"

namespace qw::solver {

// The constraint is not in the solver.
class UnknownConstraint : public SolverError {
public:
    // to_string runs before the constraint is moved into m_constraint.
    explicit UnknownConstraint(Constraint constraint)
        : SolverError("unknown constraint: " + constraint.to_string())
        , m_constraint(std::move(constraint))
    {
    }

    const Constraint& constraint() const { return m_constraint; }

private:
    Constraint m_constraint;
};

} // namespace qw::solver
