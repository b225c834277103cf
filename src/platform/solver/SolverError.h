#pragma once

#include <stdexcept>
#include <string>

namespace qw::solver {

// The base of every error the solver reports. Each failure has its own type.
class SolverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace qw::solver
