#pragma once

#include "runtime/StandardError.h"

namespace qw::runtime {

// The general error raised with a message only.
class RuntimeError : public StandardError {
public:
    explicit RuntimeError(std::string message) : StandardError(classObject(), std::move(message)) { }
    RuntimeError(Class& subclass, std::string message) : StandardError(subclass, std::move(message)) { }

    static Class& classObject();
};

}
