#pragma once

#include "platform/solver/SolverError.h"

namespace qw::solver {

// A required strength was given where only a preference makes sense, as for an edit
// variable, whose suggested values must be able to give way.
class BadRequiredStrength : public SolverError {
public:
    BadRequiredStrength()
        : SolverError("a required strength cannot be used here")
    {
    }
};

} // namespace qw::solver
