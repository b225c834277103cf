#pragma once

#include <vector>

#include "platform/solver/Constraint.h"
#include "platform/solver/SolverError.h"

namespace qw::solver {

// A required constraint cannot hold together with the required constraints already in the
// solver. The solver leaves it out and stays as it was.
class UnsatisfiableConstraint : public SolverError {
public:
    UnsatisfiableConstraint(Constraint constraint, std::vector<Constraint> conflicting);

    // The rejected constraint.
    const Constraint& constraint() const { return m_constraint; }

    // The required constraints in the solver that, together with the rejected one, cannot
    // all hold; empty when the rejected constraint cannot hold on its own (such as 1 == 2).
    const std::vector<Constraint>& conflicting() const { return m_conflicting; }

private:
    Constraint m_constraint;
    std::vector<Constraint> m_conflicting;
};

} // namespace qw::solver
