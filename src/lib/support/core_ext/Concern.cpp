/*
 * Makes concern inclusion work through two runtime hooks. Extending Concern gives a module an
 * empty @_dependencies list, and the concern's own append_features decides on each include whether
 * to record, skip or really include. Including a concern into another concern only records it.
 * Including into anything else first includes the recorded dependencies, then the concern itself,
 * then extends with ClassMethods and runs the included block, in that order.
 */
#include "lib/support/core_ext/Concern.h"

#include <algorithm>
#include <vector>

#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

namespace qw::support {

using runtime::Call;
using runtime::Module;
using runtime::Runtime;
using runtime::Symbol;
using runtime::Value;

namespace {

const Symbol dependencies("@_dependencies");
const Symbol includedBlock("@_included_block");

// Whether the dependencies reachable from the concern lead back to one on the path.
bool cyclic(Module& concern, std::vector<Module*>& path)
{
    // A module already on the path means the walk has come back to it.
    if (std::find(path.begin(), path.end(), &concern) != path.end())
        return true;
    // Non-concerns and concerns without a dependency list end the walk. Example: if A depends on B
    // and B on A, the walk pushes A, then B, then meets A on the path.
    if (!Concern::is_concern(concern))
        return false;
    Value list = concern.instanceVariable(dependencies);
    if (!list.isList())
        return false;
    path.push_back(&concern);
    for (auto& dependency : list.asList()) {
        auto* m = dynamic_cast<Module*>(dependency.objectPointer().get());
        if (m && cyclic(*m, path))
            return true;
    }
    path.pop_back();
    return false;
}

} // namespace

Module& Concern::module()
{
    static Module& m = Runtime::instance().moduleNamed("CoreExt::Concern");
    return m;
}

bool Concern::is_concern(const Module& m) { return m.hasInstanceVariable(dependencies); }

Value Concern::append_features(Module& concern, Module& base, const Call& call)
{
    // Into another concern the concern is only recorded, answering false; it is included when that
    // concern reaches a non-concern.
    if (is_concern(base)) {
        base.instanceVariable(dependencies).asList().push(concern.self());
        return Value(false);
    }
    if (base.isBelow(concern, false) == true)
        return Value(false);
    std::vector<Module*> path;
    // Checked before anything is included, so a cycle leaves base unchanged.
    if (cyclic(concern, path))
        throw runtime::ArgumentError("cyclic include detected");

    Value list = concern.instanceVariable(dependencies);
    if (list.isList()) {
        std::vector<Value> pending = list.asList().items();
        // Dependencies go in first, so they are already present when the concern's own features
        // and included block are added.
        for (auto& dependency : pending)
            base.self().send("include", { dependency });
    }
    // call.super() performs the runtime's own append_features for the concern.
    call.super();
    if (auto classMethods = concern.constant("ClassMethods"))
        base.self().send("extend", { *classMethods });
    if (concern.hasInstanceVariable(includedBlock)) {
        Value block = concern.instanceVariable(includedBlock);
        // A stored non-block, such as nil from included called without a block, gives nil.
        if (block.isBlock())
            return base.self().send("class_eval", {}, block);
    }
    return Value();
}

void Concern::register_module(Runtime& rt)
{
    Module& m = rt.defineModule("CoreExt::Concern");
    m.defineClassMethod("extended", [](const Call& c) {
        c.expectArguments(1);
        Value list = Value::list();
        // This is what makes the extending module a concern, since is_concern checks only for this
        // variable.
        c.args[0].send("instance_variable_set", { Value(dependencies), list });
        return list;
    }, runtime::Visibility::Private);
    m.define("append_features", [](const Call& c) {
        c.expectArguments(1);
        return append_features(c.selfAs<Module>(), c.args[0].as<Module>(), c);
    });
    m.define("included", [](const Call& c) {
        c.expectArguments(0, 1);
        // Without a base, included stores the call's block for append_features; with a base it
        // behaves as the ordinary hook.
        if (c.args.empty() || c.args[0].isNil()) {
            c.selfAs<Module>().setInstanceVariable(includedBlock, c.block);
            return c.block;
        }
        return c.super(c.args, c.block);
    });
}

} // namespace qw::support
