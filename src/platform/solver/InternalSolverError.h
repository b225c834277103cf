#pragma once

#include "platform/solver/SolverError.h"

namespace qw::solver {

// The solver found its own tableau in a state that cannot happen. A bug, not bad input.
class InternalSolverError : public SolverError {
public:
    explicit InternalSolverError(const std::string& what)
        : SolverError("internal solver error: " + what)
    {
    }
};

} // namespace qw::solver
