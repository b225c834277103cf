#pragma once

#include "runtime/Exception.h"

namespace qw::runtime {

// The errors that a plain handler catches (a handler for StandardError does not catch
// the other subclasses of Exception).
class StandardError : public Exception {
public:
    explicit StandardError(std::string message) : Exception(classObject(), std::move(message)) { }
    StandardError(Class& subclass, std::string message) : Exception(subclass, std::move(message)) { }

    static Class& classObject();
};

}
