#pragma once

#include <utility>
#include <vector>

#include "runtime/Symbol.h"
#include "runtime/Value.h"

namespace qw::runtime {

// The fields of an object, list or dictionary: instance variables by name, including the
// "@", in the order of first assignment. Reading one that was never set answers nil.
class InstanceVariables {
public:
    using Entries = std::vector<std::pair<Symbol, Value>>;

    const Value& get(Symbol name) const;
    // NameError "'NAME' is not allowed as an instance variable name" unless the name is
    // "@" followed by a letter or "_" and word characters.
    void set(Symbol name, Value v);
    bool has(Symbol name) const;
    bool empty() const { return entries_.empty(); }
    const Entries& entries() const { return entries_; }

private:
    Entries entries_;
};

}
