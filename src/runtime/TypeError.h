#pragma once

#include "runtime/StandardError.h"

namespace qw::runtime {

// A value of the wrong kind: "no implicit conversion of String into Integer".
class TypeError : public StandardError {
public:
    explicit TypeError(std::string message) : StandardError(classObject(), std::move(message)) { }
    TypeError(Class& subclass, std::string message) : StandardError(subclass, std::move(message)) { }

    static Class& classObject();
};

}
