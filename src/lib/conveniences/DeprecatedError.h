#pragma once

#include <string>

#include "runtime/StandardError.h"

namespace qw::conveniences {

// A deprecated operation called once the library has reached its removal version
// (Cushion::Deprecated::DeprecatedError).
class DeprecatedError : public runtime::StandardError {
public:
    explicit DeprecatedError(std::string message) : StandardError(classObject(), std::move(message)) { }

    static runtime::Class& classObject();
};

} // namespace qw::conveniences
