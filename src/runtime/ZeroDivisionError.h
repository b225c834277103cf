/*
 * Declares the error for an integer division by zero: a StandardError that uses the runtime's
 * ZeroDivisionError class unless a subclass is passed in.
 */
#pragma once

#include "runtime/StandardError.h"

namespace qw::runtime {

// An integer division by zero: "divided by 0".
class ZeroDivisionError : public StandardError {
public:
    explicit ZeroDivisionError(std::string message) : StandardError(classObject(), std::move(message)) { }
    ZeroDivisionError(Class& subclass, std::string message) : StandardError(subclass, std::move(message)) { }

    static Class& classObject();
};

}
