/*
 * Implements CoreExt::Callbacks::Callback, a native object holding a chain, kind, options, klass
 * and a raw and compiled filter, plus its operations on the object model. make checks that the
 * options are a dictionary and turns :if and :unless into lists. It then compiles the filter into
 * a callable and the conditions into conditions_, which applies evaluates in order. run places
 * each kind around the rest of a chain, supplied as `inner` by CallbackChain or by the block that
 * `apply` answers. Object filters get generated operations on klass, numbered by the class
 * variable @@_callback_sequence, which all callbacks share.
 */
#include "lib/support/core_ext/Callback.h"

#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/InstanceVariables.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::support {

using runtime::Args;
using runtime::Call;
using runtime::Class;
using runtime::Dictionary;
using runtime::List;
using runtime::Runtime;
using runtime::Symbol;

namespace {

// Holds the last id handed out. register_class sets it to 0 when absent, so the first next_id
// answers 1.
const Symbol sequence("@@_callback_sequence");

using qw::runtime::sym;

// The object model's list conversion: nil gives an empty list, a list stays, any other
// value gives a one-element list.
Value listOf(const Value& v)
{
    if (v.isNil())
        return Value::list();
    if (v.isList())
        return v;
    return Value::list({ v });
}

// The chain's settings, read at every step (a chain's config may be replaced).
Value configOf(const Value& chain)
{
    static const Symbol field("@config"), reader("config");
    // Chains made by CallbackChain are lists carrying an @config field, which is read directly.
    // Any other chain is sent `config`.
    if (chain.isList()) {
        if (auto* fields = chain.asList().fields(); fields && fields->has(field))
            return fields->get(field);
    }
    return chain.send(reader);
}

Value setting(const Value& chain, const Value& key)
{
    Value config = configOf(chain);
    // A config that is not a dictionary yields nil for every setting.
    return config.isDictionary() ? config.asDictionary().get(key) : Value();
}

Value negation(Value condition)
{
    // Wraps a condition into a one-argument block that answers the inverse of its truthiness.
    return Value::block([condition](Args a) { return Value(!condition.call({ a[0] }).truthy()); }, 1);
}

} // namespace

// Stores the fields only. filter, raw_filter and conditions_ stay empty until make fills them.
Callback::Callback(Value chain, Value kind, Value options, Value klass)
    : Object(classObject())
    , chain(std::move(chain))
    , kind(std::move(kind))
    , options(std::move(options))
    , klass(std::move(klass))
{
}

Callback::Callback(const Callback& other) = default;

Class& Callback::classObject()
{
    static Class& c = Runtime::instance().classNamed("CoreExt::Callbacks::Callback");
    return c;
}

std::shared_ptr<Callback> Callback::make(Value chain, Value filter, Value kind, Value options, Value klass)
{
    // The error names the options' class, and nothing is built before this check.
    if (!options.isDictionary())
        throw runtime::TypeError("no implicit conversion of " + options.classOf().inspect() + " into Hash");
    auto callback = std::make_shared<Callback>(std::move(chain), std::move(kind), std::move(options), std::move(klass));
    // Normalising comes first because recompile_options reads :if and :unless as lists.
    normalize_options(callback->options.asDictionary());
    // The uncompiled filter is kept for matches, duplicates and the text passed to the halted
    // hook.
    callback->raw_filter = filter;
    callback->filter = callback->compile_filter(filter);
    callback->recompile_options();
    return callback;
}

std::int64_t Callback::next_id()
{
    auto& c = classObject();
    std::int64_t next = c.classVariable(sequence).asInteger() + 1;
    c.setClassVariable(sequence, Value(next));
    return next;
}

void Callback::normalize_options(Dictionary& options)
{
    // nil becomes [], a single condition becomes a one-element list, and an existing list is kept
    // as it is.
    options.set(sym("if"), listOf(options.get(sym("if"))));
    options.set(sym("unless"), listOf(options.get(sym("unless"))));
}

Value Callback::name() const { return chain.send("name"); }

// Compares only kind and raw filter. Two callbacks with the same kind and filter but different
// conditions, chains or classes still match.
bool Callback::matches(const Value& otherKind, const Value& otherFilter) const { return kind == otherKind && raw_filter == otherFilter; }

bool Callback::duplicates(const Callback& other) const { return matches(other.kind, other.raw_filter); }

std::shared_ptr<Callback> Callback::clone(Value newChain, Value newKlass) const
{
    // The copy carries the compiled filter and conditions_ as they are; they are not compiled
    // again for the new klass.
    auto copy = std::make_shared<Callback>(*this);
    copy->chain = std::move(newChain);
    copy->klass = std::move(newKlass);
    // The options dictionary and both condition lists are duplicated, because update_filter pushes
    // into the stored lists in place and would otherwise change the original's lists too.
    copy->options = options.dup();
    auto& table = copy->options.asDictionary();
    table.set(sym("if"), options.asDictionary().get(sym("if")).dup());
    table.set(sym("unless"), options.asDictionary().get(sym("unless")).dup());
    return copy;
}

std::shared_ptr<runtime::Object> Callback::duplicate() const { return std::make_shared<Callback>(*this); }

void Callback::update_filter(Dictionary& filterOptions, const Dictionary& newOptions)
{
    // The keys cross over: new :unless entries join :if, and new :if entries join :unless. With if
    // [:a] and new options {unless: :b}, if becomes [:a, :b]. A key absent from the new options
    // leaves its list untouched.
    auto append = [&](const char* key, const char* from) {
        if (!newOptions.contains(sym(from)))
            return;
        Value target = filterOptions.get(sym(key));
        // A non-list value is wrapped and stored back, so the pushes below land in the stored
        // list.
        if (!target.isList()) {
            target = listOf(target);
            filterOptions.set(sym(key), target);
        }
        Value added = listOf(*newOptions.find(sym(from)));
        for (auto& v : added.asList())
            target.asList().push(v);
    };
    append("if", "unless");
    append("unless", "if");
}

void Callback::recompile(const Dictionary& newOptions)
{
    update_filter(options.asDictionary(), newOptions);
    // conditions_ is a compiled snapshot of the option lists, so it must be rebuilt after they
    // change.
    recompile_options();
}

void Callback::recompile_options()
{
    // Compiled once here, not at every evaluation: an object condition defines its two
    // operations on the class once per callback.
    conditions_.clear();
    auto& table = options.asDictionary();
    Value ifs = listOf(table.get(sym("if")));
    Value unlesses = listOf(table.get(sym("unless")));
    // Empty lists add no condition, so a callback without conditions always applies.
    if (!ifs.asList().empty())
        conditions_.push_back(compile_filter(ifs));
    // All :unless entries are compiled into one block that needs every entry to hold, and that
    // block is then negated. With unless [a, b], the callback is skipped only when both a and b
    // hold.
    if (!unlesses.asList().empty())
        conditions_.push_back(negation(compile_filter(unlesses)));
}

bool Callback::applies(const Value& object) const
{
    // Stops at the first falsy condition; with no conditions, the answer is true.
    for (auto& condition : conditions_) {
        if (!condition.call({ object }).truthy())
            return false;
    }
    return true;
}

Value Callback::compile_filter(const Value& f)
{
    // A list compiles into a block that calls each part with the first argument and the block. It
    // answers false at the first falsy part and true otherwise, so an empty list answers true.
    if (f.isList()) {
        std::vector<Value> parts;
        for (auto& element : f.asList())
            parts.push_back(compile_filter(element));
        return Value(std::make_shared<runtime::Block>([parts](Args a, const Value& block) {
            for (auto& part : parts) {
                if (!part.call(a.subspan(0, 1), block).truthy())
                    return Value(false);
            }
            return Value(true);
        }, -1));
    }
    if (f.isSymbol() || f.isText()) {
        // A symbol or text names an operation, sent with no arguments to the first argument along
        // with the block.
        Symbol name = f.isSymbol() ? f.asSymbol() : Symbol(f.asText());
        return Value(std::make_shared<runtime::Block>([name](Args a, const Value& block) { return a[0].send(name, {}, block); }, -1));
    }
    if (f.isBlock())
        return f;

    // Any other object: two operations on the class, one answering the object and one
    // calling the object's scope-named operation with the instance.
    std::string method = "_callback_" + kind.toText() + "_" + std::to_string(next_id());
    Value k = klass;
    k.send("define_method", { Value(method + "_object"), Value::block([f](Args) { return f; }, 1) });
    std::string scoped;
    // The scope comes from the chain's settings, [:kind] by default. Symbols are sent to this
    // callback, and texts are used as written, joined with "_". For kind before, [:kind] names the
    // target "before".
    Value scope = listOf(setting(chain, sym("scope")));
    for (auto& element : scope.asList()) {
        if (!scoped.empty())
            scoped += "_";
        scoped += element.isSymbol() ? send(element.asSymbol()).toText() : element.toText();
    }
    Symbol objectName(method + "_object"), target(scoped);
    // Defines the generated operation on klass. It fetches f through the "_object" operation and
    // sends it the scope-named target with the instance as argument, passing the block on.
    k.send("class_eval", {}, Value::block([method, objectName, target](Args a) {
        return a[0].send("define_method", { Value(method) },
            Value(std::make_shared<runtime::Block>([objectName, target](Args b, const Value& block) {
                Value args[] = { b[0] };
                return b[0].send(objectName).send(target, Args(args), block);
            }, 1)));
    }, 1));
    Symbol methodName(method);
    // The compiled filter sends the generated operation to the first argument.
    return Value(std::make_shared<runtime::Block>([methodName](Args a, const Value& block) { return a[0].send(methodName, {}, block); }, -1));
}

Callback::Flow Callback::run(const Value& object, Flow flow, const Inner& inner) const
{
    static const Symbol kindBefore("before"), kindAfter("after"), kindAround("around");
    static const Symbol hook("halted_callback_hook");
    static const Value terminatorKey = sym("terminator"), skipKey = sym("skip_after_callbacks_if_terminated");
    Symbol k = kind.asSymbol();
    if (k == kindBefore) {
        // A before callback is skipped once the flow is halted or when its conditions fail.
        // Otherwise the chain's terminator, given the filter's result, decides whether to halt,
        // and halting sends halted_callback_hook with the inspected raw filter. The rest of the
        // chain runs in every case.
        if (!flow.halted.truthy() && applies(object)) {
            Value result = filter.call({ object });
            flow.halted = setting(chain, terminatorKey).call({ result });
            if (flow.halted.truthy())
                object.send(hook, { Value(raw_filter.inspect()) });
        }
        return inner(object, std::move(flow));
    }
    if (k == kindAfter) {
        // The rest of the chain runs first. The filter then runs unless the flow halted and the
        // chain's skip setting is truthy, and only when the conditions apply; its answer is
        // discarded.
        flow = inner(object, std::move(flow));
        if ((!flow.halted.truthy() || !setting(chain, skipKey).truthy()) && applies(object))
            filter.call({ object });
        return flow;
    }
    if (k == kindAround) {
        // The conditions are evaluated before the halted flag is checked.
        bool apply = applies(object);
        if (apply && !flow.halted.truthy()) {
            auto state = std::make_shared<Flow>(flow);
            // The filter receives a block that runs the rest of the chain, records the resulting
            // flow in the shared state and answers its value. If the filter never calls the block,
            // the rest never runs and the incoming flow is answered. The filter's own answer is
            // discarded.
            Value block = Value::block([state, inner, object](Args) {
                *state = inner(object, *state);
                return state->value;
            });
            filter.call({ object }, block);
            return *state;
        }
        return inner(object, std::move(flow));
    }
    // For any other kind, the rest of the chain is not run and the flow is answered unchanged.
    return flow;
}

} // namespace qw::support

namespace qw::support {

namespace {

Callback& callbackOf(const Call& c) { return c.selfAs<Callback>(); }

} // namespace

void Callback::register_class(Runtime& rt)
{
    Class& c = rt.defineClass("CoreExt::Callbacks::Callback");
    // Registering again keeps the current count instead of restarting it at 0.
    if (!c.hasClassVariable(sequence))
        c.setClassVariable(sequence, Value(0));
    c.defineClassMethod("new", [](const Call& call) {
        // Takes exactly five arguments, in the order chain, filter, kind, options, klass.
        call.expectArguments(5);
        return Value(make(call.args[0], call.args[1], call.args[2], call.args[3], call.args[4]));
    });
    struct Field {
        const char* name;
        Value Callback::*member;
    };
    // Each field gets a reader and a writer through a member pointer. Writers only store the
    // value: assigning options or raw_filter leaves the compiled conditions_ and filter as they
    // were.
    for (auto [name, member] : { Field { "chain", &Callback::chain }, Field { "filter", &Callback::filter }, Field { "kind", &Callback::kind },
             Field { "options", &Callback::options }, Field { "klass", &Callback::klass }, Field { "raw_filter", &Callback::raw_filter } }) {
        c.define(name, [member](const Call& call) {
            call.expectArguments(0);
            return callbackOf(call).*member;
        });
        c.define(std::string(name) + "=", [member](const Call& call) {
            call.expectArguments(1);
            callbackOf(call).*member = call.args[0];
            return call.args[0];
        });
    }
    c.define("next_id", [](const Call& call) {
        call.expectArguments(0);
        return Value(next_id());
    });
    c.define("name", [](const Call& call) { return callbackOf(call).name(); });
    c.define("matches?", [](const Call& call) {
        call.expectArguments(2);
        return Value(callbackOf(call).matches(call.args[0], call.args[1]));
    });
    c.define("duplicates?", [](const Call& call) {
        call.expectArguments(1);
        // The argument must be a Callback object.
        return Value(callbackOf(call).duplicates(call.args[0].as<Callback>()));
    });
    c.define("clone", [](const Call& call) {
        call.expectArguments(2);
        return Value(callbackOf(call).clone(call.args[0], call.args[1]));
    });
    c.define("normalize_options!", [](const Call& call) {
        call.expectArguments(1);
        // Changes the given dictionary in place and answers it.
        normalize_options(call.args[0].asDictionary());
        return call.args[0];
    });
    c.define("_update_filter", [](const Call& call) {
        call.expectArguments(2);
        update_filter(call.args[0].asDictionary(), call.args[1].asDictionary());
        return call.args[0];
    });
    c.define("recompile!", [](const Call& call) {
        call.expectArguments(1);
        callbackOf(call).recompile(call.args[0].asDictionary());
        return Value();
    });
    c.define("_compile_filter", [](const Call& call) {
        call.expectArguments(1);
        return callbackOf(call).compile_filter(call.args[0]);
    }, runtime::Visibility::Private);
    c.define("recompile_options!", [](const Call& call) {
        call.expectArguments(0);
        callbackOf(call).recompile_options();
        return Value();
    }, runtime::Visibility::Private);
    c.define("apply", [](const Call& call) {
        call.expectArguments(1);
        // The block holds a shared pointer, so it keeps the callback alive.
        auto self = call.self.pointerAs<Callback>();
        Value next = call.args[0];
        static const Symbol around("around"), before("before"), after("after");
        Symbol k = self->kind.isSymbol() ? self->kind.asSymbol() : Symbol("");
        // Answers nil for any kind other than around, before or after, including a kind that is
        // not a symbol.
        if (!(k == around || k == before || k == after))
            return Value();
        return Value::block([self, next](Args a) {
            // The rest of the chain is `next`, called with object, value and halted. Its answer is
            // converted to a list whose first item becomes the value and second the halted flag,
            // with missing items nil: an answer of 5 gives value 5 and halted nil.
            Inner inner = [next](const Value& o, Flow f) {
                Value answer = next.call({ o, f.value, f.halted });
                Value pair = listOf(answer);
                auto& items = pair.asList();
                return Flow { items.size() > 0 ? items[0] : Value(), items.size() > 1 ? items[1] : Value() };
            };
            Flow flow = self->run(a[0], { a[1], a[2] }, inner);
            return Value::list({ flow.value, flow.halted });
        }, 3);
    });
}

} // namespace qw::support
