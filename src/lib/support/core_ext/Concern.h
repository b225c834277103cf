#pragma once

#include "runtime/Module.h"
#include "runtime/Value.h"

namespace qw::runtime {
class Runtime;
}

namespace qw::support {

// CoreExt::Concern: a module that extends it becomes a concern. A concern may store an
// included block (run with the including class as self), carry a `ClassMethods` module
// that extends the including class, and include other concerns, whose inclusion waits
// until the concern reaches a class or module that is not a concern. Whether a module is
// a concern is told by its instance variable @_dependencies alone.
class Concern {
public:
    static runtime::Module& module();
    static bool is_concern(const runtime::Module& m);
    // The concern's `append_features` with base: false when nothing was added, else the
    // included block's value (nil without one). ArgumentError "cyclic include detected"
    // (nothing included) when the concern's dependencies lead back to a concern on the way.
    static runtime::Value append_features(runtime::Module& concern, runtime::Module& base, const runtime::Call& call);

    static void register_module(runtime::Runtime& runtime);
};

} // namespace qw::support
