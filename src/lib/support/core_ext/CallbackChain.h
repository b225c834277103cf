#pragma once

#include <vector>

#include "runtime/Value.h"

namespace qw::runtime {
class Runtime;
}

namespace qw::support {

using runtime::Value;

// CoreExt::Callbacks::CallbackChain: an Array subclass holding the callbacks of one
// event, with the fields @name and @config (kept by `dup`).
class CallbackChain {
public:
    static runtime::Class& classObject();
    // A new empty chain: config = { terminator: never halts, scope: [:kind] } merged with
    // the settings.
    static Value make(const Value& name, const Value& settings);
    // Each callback in order, after removing the elements it duplicates, at the end or at
    // the front.
    static void append(const Value& chain, const std::vector<Value>& callbacks);
    static void prepend(const Value& chain, const std::vector<Value>& callbacks);
    // The chain procedure (object, block W): runs the callbacks as they are now around W.
    static Value compile(const Value& chain);

    static void register_class(runtime::Runtime& runtime);
};

} // namespace qw::support
