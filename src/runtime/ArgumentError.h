#pragma once

#include "runtime/StandardError.h"

namespace qw::runtime {

// A call with wrong arguments: "wrong number of arguments (given 1, expected 2)".
class ArgumentError : public StandardError {
public:
    explicit ArgumentError(std::string message) : StandardError(classObject(), std::move(message)) { }
    ArgumentError(Class& subclass, std::string message) : StandardError(subclass, std::move(message)) { }

    static Class& classObject();
};

}
