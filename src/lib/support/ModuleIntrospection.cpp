/*
 * Adds Module operations derived from a module's full name. parent_name cuts off the last "::"
 * segment. parent and parents resolve those prefixes back to modules through constantize.
 * reachable? checks that the name still leads to this same module. It also defines
 * Kernel#class_eval, which evaluates in the receiver's singleton class, and Object#metaclass.
 */
#include "lib/support/ModuleIntrospection.h"

#include "lib/support/inflection/Constantize.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

namespace qw::support {

using runtime::Call;
using runtime::List;
using runtime::Runtime;
using runtime::Symbol;

namespace {

// parent_name is stored under this instance variable on the module itself, so the name is split
// once per module, even when the answer is nil.
const Symbol cache("@parent_name");

} // namespace

bool anonymous(const Module& m) { return m.name().empty(); }

Value parent_name(Module& m)
{
    if (m.hasInstanceVariable(cache))
        return m.instanceVariable(cache);
    Value result;
    auto at = m.name().rfind("::");
    // "A::B::C" gives "A::B". "C", or a name ending in "::", gives nil.
    if (at != std::string::npos && at + 2 < m.name().size())
        result = Value(m.name().substr(0, at));
    m.setInstanceVariable(cache, result);
    return result;
}

Value parent(Module& m)
{
    Value name = parent_name(m);
    // A module with no parent name answers Object.
    return name.isNil() ? Runtime::instance().objectClass().self() : constantize(name.asText());
}

Value parents(Module& m)
{
    auto list = std::make_shared<List>();
    Value name = parent_name(m);
    if (!name.isNil()) {
        std::string path = name.asText();
        // Walks outward from the innermost prefix: "A::B" pushes A::B and then A.
        while (!path.empty()) {
            list->push(constantize(path));
            auto at = path.rfind("::");
            path = at == std::string::npos ? std::string() : path.substr(0, at);
        }
    }
    Value object = Runtime::instance().objectClass().self();
    bool present = false;
    // Object is appended at the end unless the walk already produced it, so it appears exactly
    // once.
    for (auto& v : *list)
        present = present || v.identical(object);
    if (!present)
        list->push(object);
    return Value(list);
}

Value local_constants(const Module& m)
{
    auto list = std::make_shared<List>();
    for (auto name : m.constantNames())
        list->push(Value(name));
    return Value(list);
}

bool reachable(const Module& m)
{
    if (anonymous(m))
        return false;
    // The name must resolve to an object that is this very module. A name now bound to a different
    // module answers false.
    Value found = safe_constantize(m.name());
    return found.isObject() && &found.asObject() == &m;
}

void registerModuleIntrospection(Runtime& rt)
{
    auto& module = rt.classNamed("Module");
    module.define("anonymous?", [](const Call& c) { return Value(anonymous(c.selfAs<Module>())); });
    module.define("parent_name", [](const Call& c) { return parent_name(c.selfAs<Module>()); });
    module.define("parent", [](const Call& c) { return parent(c.selfAs<Module>()); });
    module.define("parents", [](const Call& c) { return parents(c.selfAs<Module>()); });
    module.define("local_constants", [](const Call& c) { return local_constants(c.selfAs<Module>()); });
    module.define("reachable?", [](const Call& c) { return Value(reachable(c.selfAs<Module>())); });

    rt.moduleNamed("Kernel").define("class_eval", [](const Call& c) {
        // Forwards class_eval to the receiver's singleton class, so whatever it defines belongs to
        // that one value.
        return Runtime::instance().singletonClassOf(c.self).self().send("class_eval", c.args, c.block);
    });
    rt.objectClass().define("metaclass", [](const Call& c) {
        c.expectArguments(0);
        return Runtime::instance().singletonClassOf(c.self).self();
    });
}

} // namespace qw::support
