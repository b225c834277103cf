#pragma once

// Argument conversions shared by the runtime's own by-name methods.

#include <vector>

#include "runtime/InstanceVariables.h"
#include "runtime/Module.h"
#include "runtime/Value.h"

namespace qw::runtime::arguments {

// A method name given as a symbol or a text; TypeError "5 is not a symbol nor a string".
Symbol name(const Value& v);
// TypeError "class or module required".
Module& module(const Value& v);
// A list of symbols.
Value symbols(const std::vector<Symbol>& names);
// The fields of an object, list or dictionary (made on first use when `create`); null
// for other values.
InstanceVariables* fields(const Value& v, bool create);

}
