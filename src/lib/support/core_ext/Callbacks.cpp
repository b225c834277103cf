/*
 * Implements the CoreExt::Callbacks operations on top of class_attribute, CallbackChain and
 * DescendantsTracker. Every edit goes through update_callbacks. It parses the kind, options and
 * block out of the arguments, hands each affected class a copy of its chain to change and write
 * back, then drops that class's runner. Runs go the other way: run_callbacks asks define_runner
 * for a per-class operation, compiling the chain only when none exists yet, and sends it with the
 * work as block. Runner names are cached per class and event in @__callback_runner_name_cache, so
 * reset_runner and define_runner agree on one name.
 */
#include "lib/support/core_ext/Callbacks.h"

#include <algorithm>

#include "lib/support/core_ext/Callback.h"
#include "lib/support/core_ext/CallbackChain.h"
#include "lib/support/core_ext/ClassAttributes.h"
#include "lib/support/core_ext/Concern.h"
#include "lib/support/core_ext/DescendantsTracker.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::support {

using runtime::Args;
using runtime::Call;
using runtime::Dictionary;
using runtime::List;
using runtime::Runtime;
using runtime::Symbol;

namespace {

using qw::runtime::sym;
// For event save these give "_save_callbacks" and "_save_callbacks=", the accessors that
// define_callbacks declares through class_attribute.
Symbol reader(const Value& event) { return Symbol("_" + nameOrText(event) + "_callbacks"); }
Symbol writer(const Value& event) { return Symbol("_" + nameOrText(event) + "_callbacks="); }

// Only a leading before, after or around symbol is taken as the kind; any other first argument
// stays a filter.
bool isKind(const Value& v)
{
    return v.isSymbol() && (v.asSymbol() == Symbol("before") || v.asSymbol() == Symbol("after") || v.asSymbol() == Symbol("around"));
}

const Symbol runnerCache("@__callback_runner_name_cache");

// Creates the cache lazily, and replaces any non-dictionary value found there with a fresh empty
// dictionary.
Value runnerCacheOf(Class& c)
{
    Value cache = c.instanceVariable(runnerCache);
    if (!cache.isDictionary()) {
        cache = Value::dictionary();
        c.setInstanceVariable(runnerCache, cache);
    }
    return cache;
}

std::string generatedRunnerName(Class& c, const Value& event)
{
    // The class's identity, not a hash of its name: classes with equal names (or none)
    // never share a runner.
    return "_run__" + std::to_string(reinterpret_cast<std::uintptr_t>(&c)) + "__" + nameOrText(event) + "__callbacks";
}

} // namespace

runtime::Module& Callbacks::module()
{
    static runtime::Module& m = Runtime::instance().moduleNamed("CoreExt::Callbacks");
    return m;
}

// A trailing dictionary is taken as settings shared by every name, and the returned names list
// excludes it. Each name gets a class attribute with default options, so instance reader and
// writer too, and a fresh empty chain in the class's own slot; redeclaring an event replaces its
// chain with an empty one.
Value Callbacks::define_callbacks(Class& c, std::vector<Value> arguments)
{
    Value settings = Value::dictionary();
    if (!arguments.empty() && arguments.back().isDictionary()) {
        settings = arguments.back();
        arguments.pop_back();
    }
    for (auto& name : arguments) {
        class_attribute(c, { "_" + nameOrText(name) + "_callbacks" }, Dictionary());
        c.self().send(writer(name), { CallbackChain::make(name, settings) });
    }
    return Value(std::make_shared<List>(arguments));
}

// Arguments parse as an optional leading kind (default before), filters and an optional trailing
// options dictionary, and a given block becomes the first filter. Example: (after, log, audit,
// {if: x}) gives kind after, filters [log, audit] and options {if: x}.
Value Callbacks::update_callbacks(Class& c, const Value& event, std::vector<Value> filters, const Value& block, const Edit& edit)
{
    Value kind = sym("before");
    if (!filters.empty() && isKind(filters.front())) {
        kind = filters.front();
        filters.erase(filters.begin());
    }
    Value options = Value::dictionary();
    if (!filters.empty() && filters.back().isDictionary()) {
        options = filters.back();
        filters.pop_back();
    }
    if (!block.isNil())
        filters.insert(filters.begin(), block);
    Value filterList(std::make_shared<List>(filters));

    // The class and all its recorded descendants are edited. Reversing puts the class itself last,
    // so a descendant with no slot of its own, which reads the class's chain, still sees it
    // unedited when its turn comes.
    std::vector<Value> targets { c.self() };
    Value descendants = DescendantsTracker::descendants(c);
    for (auto& d : descendants.asList())
        targets.push_back(d);
    std::reverse(targets.begin(), targets.end());
    for (auto& target : targets) {
        Class& t = target.as<Class>();
        // The class-level reader answers the nearest slot up the superclasses; editing a dup and
        // writing it back gives each target its own slot and leaves other classes' chains
        // untouched.
        Value chain = target.send(reader(event));
        edit(t, chain.dup(), kind, filterList, options);
        // A runner compiled from the old chain would keep running it, so it is dropped and the
        // next run compiles the new chain.
        reset_runner(t, event);
    }
    // The answer lists the edited classes in the order they were edited.
    return Value(std::make_shared<List>(targets));
}

Value Callbacks::set_callback(Class& c, const Value& event, std::vector<Value> arguments, const Value& block)
{
    // made and first live across the per-target calls of the edit below.
    std::vector<Value> made;
    bool first = true;
    return update_callbacks(c, event, std::move(arguments), block,
        [&](Class& target, const Value& chain, const Value& kind, const Value& filters, const Value& options) {
            if (first) {
                // One set of callbacks, made with the first copy, shared by every target.
                for (auto& f : filters.asList())
                    made.push_back(Value(Callback::make(chain, f, kind, options.dup(), c.self())));
                first = false;
            }
            // A truthy prepend option puts the new callbacks at the front. Either way the chain
            // operation first removes the elements they duplicate.
            if (options.asDictionary().get(sym("prepend")).truthy())
                CallbackChain::prepend(chain, made);
            else
                CallbackChain::append(chain, made);
            target.self().send(writer(event), { chain });
        });
}

Value Callbacks::skip_callback(Class& c, const Value& event, std::vector<Value> arguments, const Value& block)
{
    return update_callbacks(c, event, std::move(arguments), block,
        [&](Class& target, const Value& chain, const Value& kind, const Value& filters, const Value& options) {
            // Edits the copy's element list in place; the whole chain is then written back.
            auto& items = chain.asList().items();
            for (auto& f : filters.asList()) {
                // Per filter, only the first callback matching the kind and the filter is handled;
                // a filter with no match is skipped without error.
                auto found = std::find_if(items.begin(), items.end(), [&](const Value& v) {
                    auto callback = v.pointerAs<Callback>();
                    return callback && callback->matches(kind, f);
                });
                if (found == items.end())
                    continue;
                Value original = *found;
                // With options, a clone recompiled with them takes the original's place, so the
                // callback stays under the new conditions; without options it is simply removed.
                if (!options.asDictionary().empty()) {
                    auto copy = original.as<Callback>().clone(chain, c.self());
                    items.insert(found, Value(copy));
                    copy->recompile(options.asDictionary());
                }
                // Removal is by identity, so every occurrence of that same callback object goes,
                // while the clone and equal but distinct callbacks stay.
                std::erase_if(items, [&](const Value& v) { return v.identical(original); });
            }
            target.self().send(writer(event), { chain });
        });
}

Value Callbacks::reset_callbacks(Class& c, const Value& event)
{
    // Read once, before any edit, to recognise which descendant callbacks came from this class.
    Value own = c.self().send(reader(event));
    auto inOwn = [&](const Value& v) {
        return std::any_of(own.asList().begin(), own.asList().end(), [&](const Value& o) { return o.identical(v); });
    };
    Value descendants = DescendantsTracker::descendants(c);
    // Each descendant keeps only the callbacks it did not get from this class; one that never
    // wrote its own slot reads this class's chain and so ends up empty.
    for (auto& d : descendants.asList()) {
        Value chain = d.send(reader(event)).dup();
        std::erase_if(chain.asList().items(), inOwn);
        d.send(writer(event), { chain });
        reset_runner(d.as<Class>(), event);
    }
    // Clearing a dup rather than making a new chain keeps the chain's name and config.
    Value emptied = own.dup();
    emptied.asList().items().clear();
    c.self().send(writer(event), { emptied });
    // The answer is reset_runner's: the class when a runner was undefined, else nil.
    return reset_runner(c, event);
}

std::string Callbacks::runner_name(Class& c, const Value& event)
{
    // Example: the first call for event save stores the generated name under save; later calls
    // answer that same stored text.
    Value cache = runnerCacheOf(c);
    if (auto* found = cache.asDictionary().find(event))
        return found->asText();
    std::string name = generatedRunnerName(c, event);
    cache.asDictionary().set(event, Value(name));
    return name;
}

Value Callbacks::reset_runner(Class& c, const Value& event)
{
    std::string name = runner_name(c, event);
    auto visibility = c.methodVisibility(name);
    // Only a runner that exists and is not private is undefined; the runners define_runner makes
    // are protected.
    if (!visibility || *visibility == runtime::Visibility::Private)
        return Value();
    c.undefMethod(name);
    return c.self();
}

Symbol Callbacks::define_runner(Class& c, const Value& event, const Value& object)
{
    Symbol name(runner_name(c, event));
    // The true argument lets a non-public runner count, so an existing runner is reused and the
    // chain is not compiled again.
    if (object.respondsTo(name, true))
        return name;
    // The chain is the one the object's reader answers, compiled once here; the captured procedure
    // keeps running it until reset_runner removes the operation.
    Value procedure = CallbackChain::compile(object.send(reader(event)));
    c.define(name, [procedure](const Call& call) {
        // The runner takes no arguments and passes its receiver and the call's block to the
        // compiled procedure, whose value it returns.
        call.expectArguments(0);
        return procedure.call({ call.self }, call.block);
    }, runtime::Visibility::Protected);
    return name;
}

Value Callbacks::run_callbacks(const Value& object, const Value& event, const Value& work)
{
    Symbol name = define_runner(object.classOf(), event, object);
    return object.send(name, {}, work);
}

void Callbacks::register_module(Runtime& rt)
{
    runtime::Module& callbacks = rt.defineModule("CoreExt::Callbacks");
    runtime::Module& classMethods = rt.defineModule("CoreExt::Callbacks::ClassMethods");
    Callback::register_class(rt);
    CallbackChain::register_class(rt);
    callbacks.self().send("extend", { Concern::module().self() });
    // Stored as the concern's included block. Concern::append_features runs it through class_eval
    // on each including class, and it extends its first argument with DescendantsTracker, which
    // update_callbacks relies on to find descendants.
    callbacks.self().send("included", {}, Value::block([](Args a) {
        return a[0].send("extend", { DescendantsTracker::module().self() });
    }, 1));

    callbacks.define("run_callbacks", [](const Call& c) {
        c.expectArguments(1);
        return run_callbacks(c.self, c.args[0], c.block);
    });
    // The default hook takes one argument and answers nil.
    callbacks.define("halted_callback_hook", [](const Call& c) {
        c.expectArguments(1);
        return Value();
    }, runtime::Visibility::Private);

    // Clamping from to the argument count keeps begin in range, so too few arguments give an empty
    // vector.
    auto args = [](const Call& c, std::size_t from) { return std::vector<Value>(c.args.begin() + std::min(from, c.args.size()), c.args.end()); };
    classMethods.define("define_callbacks", [args](const Call& c) { return define_callbacks(c.selfAs<Class>(), args(c, 0)); });
    // The first argument is the event; the rest go to update_callbacks for parsing.
    classMethods.define("set_callback", [args](const Call& c) {
        c.expectAtLeast(1);
        return set_callback(c.selfAs<Class>(), c.args[0], args(c, 1), c.block);
    });
    classMethods.define("skip_callback", [args](const Call& c) {
        c.expectAtLeast(1);
        return skip_callback(c.selfAs<Class>(), c.args[0], args(c, 1), c.block);
    });
    classMethods.define("reset_callbacks", [](const Call& c) {
        c.expectArguments(1);
        return reset_callbacks(c.selfAs<Class>(), c.args[0]);
    });
    // Takes the event, an optional filter list (ignored unless it is a list) and an optional block
    // value. The call's block is invoked once per target with the target class, the chain copy,
    // kind, filters and options; its result is ignored, so nothing writes the copy back unless the
    // block does.
    classMethods.define("__update_callbacks", [](const Call& c) {
        c.expectArguments(1, 3);
        std::vector<Value> filters;
        if (c.args.size() > 1 && c.args[1].isList())
            filters = c.args[1].asList().items();
        Value block = c.args.size() > 2 ? c.args[2] : Value();
        Value yield = c.block;
        return update_callbacks(c.selfAs<Class>(), c.args[0], filters, block,
            [yield](Class& target, const Value& chain, const Value& kind, const Value& filters, const Value& options) {
                yield.call({ target.self(), chain, kind, filters, options });
            });
    });
    classMethods.define("__reset_runner", [](const Call& c) {
        c.expectArguments(1);
        return reset_runner(c.selfAs<Class>(), c.args[0]);
    });
    classMethods.define("__callback_runner_name_cache", [](const Call& c) {
        c.expectArguments(0);
        return runnerCacheOf(c.selfAs<Class>());
    });
    classMethods.define("__generate_callback_runner_name", [](const Call& c) {
        c.expectArguments(1);
        return Value(generatedRunnerName(c.selfAs<Class>(), c.args[0]));
    });
    classMethods.define("__callback_runner_name", [](const Call& c) {
        c.expectArguments(1);
        return Value(runner_name(c.selfAs<Class>(), c.args[0]));
    });
    // Takes the event and the object whose reader supplies the chain, and answers the runner's
    // name as text.
    classMethods.define("__define_callbacks", [](const Call& c) {
        c.expectArguments(2);
        return Value(define_runner(c.selfAs<Class>(), c.args[0], c.args[1]).name());
    });
}

} // namespace qw::support
