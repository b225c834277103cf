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
struct Method {
    Symbol name;
    MethodFunction function;
    Visibility visibility;
    Module* owner;
};

}
