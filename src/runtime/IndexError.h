#pragma once

#include "runtime/StandardError.h"

namespace qw::runtime {

// An index or key outside what a collection holds.
class IndexError : public StandardError {
public:
    explicit IndexError(std::string message) : StandardError(classObject(), std::move(message)) { }
    IndexError(Class& subclass, std::string message) : StandardError(subclass, std::move(message)) { }

    static Class& classObject();
};

}
