#pragma once

#include <vector>

#include "runtime/Module.h"
#include "runtime/Value.h"

namespace qw::runtime {
class Runtime;
}

namespace qw::support {

// `Module#delegate`: defines, for each name, an operation of the module that forwards its
// arguments and block to a target looked up afresh at every call. The options table
// (the last argument, whatever it is) holds :to (required: "self", "@ivar", "@@cvar",
// a constant or "A::B" path, or an operation name, optionally followed by ".op.op"),
// :prefix (true: the :to text, or a name; joined with "_") and :allow_nil (a nil target
// that does not answer the name gives nil). Answers the names.
runtime::Value delegate(runtime::Module& module, std::vector<runtime::Value> arguments);

void registerDelegation(runtime::Runtime& runtime);

} // namespace qw::support
