#pragma once

#include "runtime/NameError.h"
#include "runtime/Value.h"

namespace qw::runtime {

// A call of an operation that the receiver does not answer:
// "undefined method `NAME' for RECEIVER:CLASS" (see Runtime.h for the receiver text).
class NoMethodError : public NameError {
public:
    explicit NoMethodError(std::string message, Value name = Value())
        : NameError(classObject(), std::move(message), std::move(name)) { }
    NoMethodError(Class& subclass, std::string message, Value name = Value())
        : NameError(subclass, std::move(message), std::move(name)) { }

    static Class& classObject();
};

}
