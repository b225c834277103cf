#pragma once

#include "runtime/StandardError.h"

namespace qw::runtime {

// A number outside the range a value can take (an integer overflow).
class RangeError : public StandardError {
public:
    explicit RangeError(std::string message) : StandardError(classObject(), std::move(message)) { }
    RangeError(Class& subclass, std::string message) : StandardError(subclass, std::move(message)) { }

    static Class& classObject();
};

}
