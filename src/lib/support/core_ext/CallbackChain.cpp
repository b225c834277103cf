/*
 * Implements CoreExt::Callbacks::CallbackChain, an Array subclass whose elements are Callback
 * objects and which carries @name and @config instance variables. append and prepend remove
 * earlier callbacks with the same kind and raw filter before inserting. compile freezes the
 * current callbacks into a snapshot and answers a block that runs them nested: each callback's run
 * gets the run of the next one as its inner step, and the innermost step calls the work block.
 * Later changes to the chain leave an already compiled block unchanged.
 */
#include "lib/support/core_ext/CallbackChain.h"

#include <memory>

#include "lib/support/core_ext/Callback.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

namespace qw::support {

using runtime::Args;
using runtime::Call;
using runtime::Class;
using runtime::List;
using runtime::Runtime;

namespace {

using qw::runtime::sym;

void removeDuplicates(List& list, const Callback& callback)
{
    // Removes every Callback element with the same kind and raw filter; non-callback elements
    // stay.
    std::erase_if(list.items(), [&](const Value& v) {
        auto other = v.pointerAs<Callback>();
        return other && callback.duplicates(*other);
    });
}

struct Snapshot {
    std::vector<std::shared_ptr<Callback>> callbacks;
};

Callback::Flow runFrom(const std::shared_ptr<const Snapshot>& snapshot, std::size_t i, const Value& object, Callback::Flow flow,
    const Value& work)
{
    // At the end of the chain, a halted flow answers false without calling the work block.
    // Otherwise the work block's answer is used, or nil when there is no work block.
    if (i == snapshot->callbacks.size()) {
        if (flow.halted.truthy())
            flow.value = Value(false);
        else
            flow.value = work.isNil() ? Value() : work.call();
        return flow;
    }
    // The inner step captures the shared snapshot, so it stays valid while callbacks hold the
    // step. Nesting depth grows with the number of callbacks.
    return snapshot->callbacks[i]->run(object, std::move(flow), [snapshot, i, work](const Value& o, Callback::Flow f) {
        return runFrom(snapshot, i + 1, o, std::move(f), work);
    });
}

} // namespace

Class& CallbackChain::classObject()
{
    static Class& c = Runtime::instance().classNamed("CoreExt::Callbacks::CallbackChain");
    return c;
}

Value CallbackChain::make(const Value& name, const Value& settings)
{
    auto list = std::make_shared<List>();
    list->setSubclass(&classObject());
    Value chain(list);
    // The default terminator always answers false, so before callbacks never halt, and the default
    // scope is [:kind]. Given settings override or add keys one by one.
    auto config = Value::dictionary({ { sym("terminator"), Value::block([](Args) { return Value(false); }, 1) },
        { sym("scope"), Value::list({ sym("kind") }) } });
    if (settings.isDictionary()) {
        for (auto& e : settings.asDictionary())
            config.asDictionary().set(e.key, e.value);
    }
    // Stored as instance variables so the name and config readers, and Callback's @config lookup,
    // find them.
    chain.send("instance_variable_set", { sym("@name"), name });
    chain.send("instance_variable_set", { sym("@config"), config });
    return chain;
}

void CallbackChain::append(const Value& chain, const std::vector<Value>& callbacks)
{
    auto& list = chain.asList();
    for (auto& v : callbacks) {
        // Duplicates are removed before each push, so among the added callbacks the later of two
        // matching ones stays.
        removeDuplicates(list, v.as<Callback>());
        list.push(v);
    }
}

void CallbackChain::prepend(const Value& chain, const std::vector<Value>& callbacks)
{
    auto& list = chain.asList();
    for (auto& v : callbacks) {
        removeDuplicates(list, v.as<Callback>());
        // Each callback goes to the front in turn: prepending a and b to [x] gives [b, a, x].
        list.items().insert(list.items().begin(), v);
    }
}

Value CallbackChain::compile(const Value& chain)
{
    auto snapshot = std::make_shared<Snapshot>();
    for (auto& v : chain.asList())
        snapshot->callbacks.push_back(v.pointerAs<Callback>());
    // Elements that are not Callback objects give null pointers and are dropped from the snapshot.
    std::erase(snapshot->callbacks, nullptr);
    std::shared_ptr<const Snapshot> frozen = snapshot;
    return Value(std::make_shared<runtime::Block>([frozen](Args a, const Value& work) {
        // Starts with a nil value and halted flag and answers only the final value. The object is
        // the first argument, or nil when none is given.
        return runFrom(frozen, 0, a.empty() ? Value() : a[0], {}, work).value;
    }, -1));
}

void CallbackChain::register_class(Runtime& rt)
{
    Class& chain = rt.defineClass("CoreExt::Callbacks::CallbackChain", &rt.classNamed("Array"));
    chain.self().send("attr_reader", { sym("name"), sym("config") });
    chain.defineClassMethod("new", [](const Call& c) {
        c.expectArguments(1, 2);
        Value made = make(c.args[0], c.args.size() > 1 ? c.args[1] : Value::dictionary());
        // When new is called on a subclass, the list is retagged with that subclass.
        if (&c.selfAs<Class>() != &classObject())
            made.asList().setSubclass(&c.selfAs<Class>());
        return made;
    });
    auto each = [](const Call& c, auto operation) {
        operation(c.self, std::vector<Value>(c.args.begin(), c.args.end()));
        // append and prepend answer a new list of their arguments, not the chain.
        return Value(std::make_shared<List>(std::vector<Value>(c.args.begin(), c.args.end())));
    };
    chain.define("append", [each](const Call& c) { return each(c, append); });
    chain.define("prepend", [each](const Call& c) { return each(c, prepend); });
    chain.define("append_one", [](const Call& c) {
        c.expectArguments(1);
        append(c.self, { c.args[0] });
        return c.self;
    }, runtime::Visibility::Private);
    chain.define("prepend_one", [](const Call& c) {
        c.expectArguments(1);
        prepend(c.self, { c.args[0] });
        return c.self;
    }, runtime::Visibility::Private);
    chain.define("remove_duplicates", [](const Call& c) {
        c.expectArguments(1);
        removeDuplicates(c.self.asList(), c.args[0].as<Callback>());
        return c.self;
    }, runtime::Visibility::Private);
    chain.define("compile", [](const Call& c) {
        c.expectArguments(0);
        return compile(c.self);
    });
}

} // namespace qw::support
