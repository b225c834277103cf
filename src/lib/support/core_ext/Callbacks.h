#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Value.h"

namespace qw::runtime {
class Runtime;
}

namespace qw::support {

using runtime::Class;
using runtime::Value;

// CoreExt::Callbacks: named events with before, after and around callbacks, declared on a
// class (which includes the concern) and inherited by its subclasses. Each class keeps
// the chain of event N in the class attribute "_N_callbacks"; every edit replaces the
// chains of the class and of all its recorded descendants with edited copies. A run
// compiles the class's chain once into a protected runner operation, named after the
// class's identity, which the next edit undefines.
class Callbacks {
public:
    static runtime::Module& module();

    static Value define_callbacks(Class& c, std::vector<Value> arguments);
    using Edit = std::function<void(Class& target, const Value& chain, const Value& kind, const Value& filters, const Value& options)>;
    static Value update_callbacks(Class& c, const Value& event, std::vector<Value> filters, const Value& block, const Edit& edit);
    static Value set_callback(Class& c, const Value& event, std::vector<Value> arguments, const Value& block);
    static Value skip_callback(Class& c, const Value& event, std::vector<Value> arguments, const Value& block);
    static Value reset_callbacks(Class& c, const Value& event);
    // Undefines the class's runner for the event, if it has one: the class, else nil.
    static Value reset_runner(Class& c, const Value& event);
    static std::string runner_name(Class& c, const Value& event);
    // The runner for the event on the object's class, defined now if it has none.
    static runtime::Symbol define_runner(Class& c, const Value& event, const Value& object);
    static Value run_callbacks(const Value& object, const Value& event, const Value& work);

    static void register_module(runtime::Runtime& runtime);
};

} // namespace qw::support
