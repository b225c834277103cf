#pragma once

#include "platform/solver/SolverError.h"
#include "platform/solver/Variable.h"

namespace qw::solver {

// The variable is not an edit variable of the solver.
class UnknownEditVariable : public SolverError {
public:
    explicit UnknownEditVariable(Variable variable)
        : SolverError("unknown edit variable: " + (variable.name().empty() ? std::string("<unnamed>") : variable.name()))
        , m_variable(std::move(variable))
    {
    }

    const Variable& variable() const { return m_variable; }

private:
    Variable m_variable;
};

} // namespace qw::solver
