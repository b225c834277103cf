#pragma once

#include "runtime/Exception.h"

namespace qw::runtime {

// Runaway recursion: "stack level too deep". Not a StandardError, so a plain handler
// lets it pass; the thread that raised it goes on dispatching normally once it is caught.
class SystemStackError : public Exception {
public:
    SystemStackError() : Exception(classObject(), "stack level too deep") { }
    SystemStackError(Class& subclass, std::string message) : Exception(subclass, std::move(message)) { }

    static Class& classObject();
};

}
