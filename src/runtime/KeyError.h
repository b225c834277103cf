#pragma once

#include "runtime/IndexError.h"
#include "runtime/Value.h"

namespace qw::runtime {

// A missing dictionary key: "key not found: :a"; carries the key.
class KeyError : public IndexError {
public:
    explicit KeyError(std::string message, Value key = Value())
        : IndexError(classObject(), std::move(message)), key_(std::move(key)) { }
    KeyError(Class& subclass, std::string message, Value key = Value())
        : IndexError(subclass, std::move(message)), key_(std::move(key)) { }

    static Class& classObject();
    // The missing key (nil when not known).
    const Value& key() const { return key_; }

private:
    Value key_;
};

}
