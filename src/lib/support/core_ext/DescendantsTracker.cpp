/*
 * Keeps one process-wide table, the module's @@direct_descendants dictionary, mapping each class
 * to its direct subclasses in the order they were stored. register_module creates the table only
 * when it is missing, so repeat registrations keep what was already recorded. It defines class
 * methods on the module, plus instance methods that a class gains by extending it. The inherited
 * hook records each new subclass before continuing to super. descendants expands the table
 * recursively from a given class.
 */
#include "lib/support/core_ext/DescendantsTracker.h"

#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::support {

using runtime::Call;
using runtime::Class;
using runtime::Dictionary;
using runtime::List;
using runtime::Runtime;
using runtime::Value;

namespace {

const runtime::Symbol variable("@@direct_descendants");

} // namespace

runtime::Module& DescendantsTracker::module()
{
    // The module reference is fetched once, on first use, so register_module must run before any
    // method here is called.
    static runtime::Module& m = Runtime::instance().moduleNamed("CoreExt::DescendantsTracker");
    return m;
}

Dictionary& DescendantsTracker::registry() { return module().classVariable(variable).asDictionary(); }

Value DescendantsTracker::direct_descendants(Class& c)
{
    // A class with no entry gets a fresh empty list, which is not stored in the table.
    if (auto* list = registry().find(c.self()))
        return *list;
    return Value::list();
}

Value DescendantsTracker::descendants(Class& c)
{
    auto list = std::make_shared<List>();
    accumulate_descendants(c, *list);
    return Value(list);
}

void DescendantsTracker::accumulate_descendants(Class& c, List& list)
{
    auto* found = registry().find(c.self());
    if (!found)
        return;
    Value direct = *found;  // kept while the walk below may add to the registry
    // first and last bound the entries just appended, and each of them is then expanded in turn.
    // Example: A has B and C, and B has D; the walk gives B, C, then D from B's expansion, and
    // nothing from D or C.
    std::size_t first = list.size();
    for (auto& sub : direct.asList())
        list.push(sub);
    std::size_t last = list.size();
    for (std::size_t i = first; i < last; ++i)
        accumulate_descendants(list[i].as<Class>(), list);
}

void DescendantsTracker::clear() { registry().clear(); }

Value DescendantsTracker::store_inherited(Class& c, Class& subclass)
{
    auto& table = registry();
    Value* list = table.find(c.self());
    if (!list) {
        // After the first store for a class, the list exists and later subclasses are appended to
        // that same list.
        table.set(c.self(), Value::list());
        list = table.find(c.self());
    }
    // No duplicate check is made, so storing the same subclass twice lists it twice.
    list->asList().push(subclass.self());
    return *list;
}

void DescendantsTracker::register_module(Runtime& rt)
{
    auto& m = rt.defineModule("CoreExt::DescendantsTracker");
    // An existing table is left alone, which keeps entries recorded before a repeated
    // registration.
    if (!m.hasClassVariable(variable))
        m.setClassVariable(variable, Value::dictionary());
    m.defineClassMethod("direct_descendants", [](const Call& call) {
        call.expectArguments(1);
        return direct_descendants(call.arg(0).as<Class>());
    });
    m.defineClassMethod("descendants", [](const Call& call) {
        call.expectArguments(1);
        return descendants(call.arg(0).as<Class>());
    });
    m.defineClassMethod("clear", [](const Call& call) {
        call.expectArguments(0);
        clear();
        return Value();
    });
    m.defineClassMethod("store_inherited", [](const Call& call) {
        call.expectArguments(2);
        return store_inherited(call.args[0].as<Class>(), call.args[1].as<Class>());
    });
    // accumulate_descendants is exposed privately because its second argument is a list the call
    // appends into.
    m.defineClassMethod("accumulate_descendants", [](const Call& call) {
        call.expectArguments(2);
        accumulate_descendants(call.args[0].as<Class>(), call.args[1].asList());
        return Value();
    }, runtime::Visibility::Private);

    // What a class gains by extending the module.
    m.define("inherited", [](const Call& call) {
        call.expectArguments(1);
        // The subclass is recorded before super runs, so it is already in the table when later
        // hooks look.
        store_inherited(call.selfAs<Class>(), call.args[0].as<Class>());
        return call.super();
    });
    m.define("direct_descendants", [](const Call& call) {
        call.expectArguments(0);
        return direct_descendants(call.selfAs<Class>());
    });
    m.define("descendants", [](const Call& call) {
        call.expectArguments(0);
        return descendants(call.selfAs<Class>());
    });
}

} // namespace qw::support
