#pragma once

#include "platform/solver/SolverError.h"
#include "platform/solver/Variable.h"

namespace qw::solver {

// The variable is already an edit variable of the solver.
class DuplicateEditVariable : public SolverError {
public:
    explicit DuplicateEditVariable(Variable variable)
        : SolverError("duplicate edit variable: " + (variable.name().empty() ? std::string("<unnamed>") : variable.name()))
        , m_variable(std::move(variable))
    {
    }

    const Variable& variable() const { return m_variable; }

private:
    Variable m_variable;
};

} // namespace qw::solver
