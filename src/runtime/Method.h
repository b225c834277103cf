#pragma once

#include <functional>

#include "runtime/Symbol.h"

namespace qw::runtime {

class Call;
class Module;
class Value;

enum class Visibility { Public, Protected, Private };

using MethodFunction = std::function<Value(const Call&)>;

// An entry of a method table: the function registered under a name in a module.
//
// An alias or a visibility change copies an entry into another module or under another
// name; the copy remembers where its body was defined (`bodyOwner`, `bodyName`), so that
// `super` in the body goes on from there. An entry without a function is the marker that
// `undef_method` leaves: lookups stop at it, and nothing answers the name.
struct Method {
    Symbol name;
    MethodFunction function;
    Visibility visibility;
    Module* owner;
    Module* bodyOwner;
    Symbol bodyName;

    Method(Symbol name, MethodFunction function, Visibility visibility, Module* owner)
        : name(name), function(std::move(function)), visibility(visibility), owner(owner), bodyOwner(owner), bodyName(name) { }
    Method(Symbol name, MethodFunction function, Visibility visibility, Module* owner, Module* bodyOwner, Symbol bodyName)
        : name(name), function(std::move(function)), visibility(visibility), owner(owner), bodyOwner(bodyOwner), bodyName(bodyName) { }

    bool undefined() const { return !function; }
};

}
