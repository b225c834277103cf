#pragma once

#include <optional>
#include <string>

#include "runtime/Module.h"
#include "runtime/Value.h"

namespace qw::runtime {
class Runtime;
}

namespace qw::support {

using runtime::Module;
using runtime::Value;

// Questions a module answers about its place among the constants.
bool anonymous(const Module& m);
// The name before the last "::" (nil for a top-level or anonymous module), computed on the
// first call and kept in the module's @parent_name, nil included.
Value parent_name(Module& m);
// The module named by parent_name, or Object.
Value parent(Module& m);
// The enclosing modules, innermost first, ending with Object.
Value parents(Module& m);
// The module's own constant names.
Value local_constants(const Module& m);
// Whether the module's name leads back to this very module.
bool reachable(const Module& m);

void registerModuleIntrospection(runtime::Runtime& runtime);

} // namespace qw::support
