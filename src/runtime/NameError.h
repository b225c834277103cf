#pragma once

#include "runtime/StandardError.h"
#include "runtime/Value.h"

namespace qw::runtime {

// An undefined name ("uninitialized constant A::B"); carries the missing name.
class NameError : public StandardError {
public:
    explicit NameError(std::string message, Value name = Value())
        : StandardError(classObject(), std::move(message)), name_(std::move(name)) { }
    NameError(Class& subclass, std::string message, Value name = Value())
        : StandardError(subclass, std::move(message)), name_(std::move(name)) { }

    static Class& classObject();
    // The missing name (nil when not known).
    const Value& name() const { return name_; }

private:
    Value name_;
};

}
