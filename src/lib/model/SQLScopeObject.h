#pragma once

#include "lib/model/SQLScope.h"
#include "runtime/Object.h"

namespace qw::model {

// A query scope in the object model (ModelLayer::SQLScope), for callers that go by name.
// An operation it does not define is offered to its record class: a class-level
// operation of that name receives a copy of the scope first, then the caller's arguments.
class SQLScopeObject : public runtime::Object {
public:
    explicit SQLScopeObject(SQLScope scope);

    static runtime::Value wrap(SQLScope scope);
    SQLScope& scope() { return scope_; }

    // Defines the class and its operations; part of the model layer's registration.
    static void register_class();

private:
    SQLScope scope_;
};

} // namespace qw::model
