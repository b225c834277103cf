/*
 * Implements Cushion::KVO over a per-observer @targets table that maps each watched object to a
 * dictionary from key-path text to a list of blocks. Observing registers with the watched object
 * only for a new object and path pair, then appends the block. Unobserving sends the matching
 * removal and prunes the table. The platform's change callback looks up the pair and calls every
 * block in it.
 */
#include "lib/conveniences/KeyValueObserving.h"

#include <string>
#include <vector>

#include "lib/conveniences/Cushion.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::conveniences {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;
using runtime::Visibility;

namespace {

const Symbol targets_name("@targets");

// Callers check isDictionary because @targets stays unset until the first addBlock.
Value targets(const Value& self)
{
    return self.asObject().instanceVariable(targets_name);
}

// The watched object and the key path of observe and unobserve: the last argument is
// the key path, the one before it (when given and neither nil nor false) the object.
std::pair<Value, Value> target(const Call& call)
{
    std::size_t n = call.args.size();
    if (n < 1 || n > 2)
        throw runtime::ArgumentError("wrong number of arguments (" + std::to_string(n) + " for 1 or 2)");
    // A nil or false first argument falls back to self, so observe(nil, "x") watches the observer
    // itself.
    Value object = n == 2 && call.args[0].truthy() ? call.args[0] : call.self;
    return {object, call.args[n - 1]};
}

bool registered(const Value& self, const Value& object, const Value& keyPath)
{
    Value table = targets(self);
    if (!table.isDictionary())
        return false;
    const Value* entry = table.asDictionary().find(object);
    // Key paths are compared as text, so a symbol and a string naming the same path hit one entry.
    return entry && entry->isDictionary() && entry->asDictionary().contains(Value(keyPath.toText()));
}

Value addBlock(const Value& self, const Value& object, const Value& keyPath, Value block)
{
    if (object.isNil() || keyPath.isNil() || block.isNil())
        return Value();
    // With weak callbacks enabled, a block that answers weak! is stored as the result of weak!
    // rather than as itself.
    if (Cushion::use_weak_callbacks().truthy() && block.respondsTo(Symbol("weak!")))
        block = block.send(Symbol("weak!"));
    if (!targets(self).isDictionary())
        self.asObject().setInstanceVariable(targets_name, Value::dictionary());
    auto& table = targets(self).asDictionary();
    if (!table.contains(object))
        table.set(object, Value::dictionary());
    auto& paths = table.find(object)->asDictionary();
    Value key(keyPath.toText());
    // Blocks accumulate, so observing one path twice keeps both blocks and calls each of them on a
    // change; the whole list is answered.
    if (!paths.contains(key))
        paths.set(key, Value::list());
    Value list = *paths.find(key);
    list.asList().push(block);
    return list;
}

Value removeBlocks(const Value& self, const Value& object, const Value& keyPath)
{
    Value table = targets(self);
    if (!table.isDictionary() || object.isNil() || keyPath.isNil())
        return Value();
    Value* entry = table.asDictionary().find(object);
    if (entry)
        entry->asDictionary().erase(Value(keyPath.toText()));
    // If removing the path leaves the object's dictionary empty, or the object had no entry at
    // all, the object itself is erased and erase's result is answered; otherwise the answer is
    // nil.
    if (!entry || entry->asDictionary().empty())
        return table.asDictionary().erase(object).value_or(Value());
    return Value();
}

Value removeAllBlocks(const Value& self)
{
    Value table = targets(self);
    if (!table.isDictionary())
        return Value();
    // Clears in place and answers the now empty table, which stays a dictionary.
    table.asDictionary().clear();
    return table;
}

bool isCollectionChange(const Value& change)
{
    const Value* kind = change.asDictionary().find(Value("kind"));
    if (!kind)
        return false;
    // Kinds 2, 3 and 4, the values in COLLECTION_OPERATIONS, count as collection changes; a change
    // without a kind counts as none.
    for (int k : {2, 3, 4})
        if (*kind == Value(k))
            return true;
    return false;
}

} // namespace

void registerKeyValueObserving(runtime::Runtime& rt)
{
    auto& kvo = rt.defineModule("Cushion::KVO");
    kvo.setConstant("COLLECTION_OPERATIONS", Value::list({2, 3, 4}));
    kvo.setConstant("DEFAULT_OPTIONS", Value(3));

    kvo.define("observe", [](const Call& call) {
        auto [object, keyPath] = target(call);
        if (!call.block.truthy())
            throw runtime::ArgumentError("no block given");
        // Only the first block for an object and path registers with the watched object, so each
        // change arrives once whatever the number of blocks. The options match DEFAULT_OPTIONS,
        // and the context is nil.
        if (!registered(call.self, object, keyPath))
            object.send(Symbol("addObserver:forKeyPath:options:context:"), {call.self, keyPath, 3, Value()});
        return addBlock(call.self, object, keyPath, call.block);
    });
    kvo.define("unobserve", [](const Call& call) {
        auto [object, keyPath] = target(call);
        // An unregistered pair sends no removal here and leaves the table as it is.
        if (!registered(call.self, object, keyPath))
            return Value();
        object.send(Symbol("removeObserver:forKeyPath:"), {call.self, keyPath});
        return removeBlocks(call.self, object, keyPath);
    });
    kvo.define("unobserve_all", [](const Call& call) {
        Value table = targets(call.self);
        if (!table.isDictionary())
            return Value();
        // Sends one removal for each recorded object and path pair, then clears the table.
        for (const auto& [object, paths] : table.asDictionary().entries())
            for (const auto& entry : paths.asDictionary().entries())
                object.send(Symbol("removeObserver:forKeyPath:"), {call.self, entry.key});
        return removeAllBlocks(call.self);
    });
    // The selector forms drop the trailing colon and resend to the plain name with the same
    // arguments and block; for example, "observe:" sends "observe".
    for (const char* name : {"observe:", "unobserve:"})
        kvo.define(name, [name](const Call& call) {
            std::string plain(name);
            plain.pop_back();
            return call.self.send(Symbol(plain), call.args, call.block);
        });

    kvo.define("registered?", [](const Call& call) {
        // The private helpers give an including class the same table operations, each requiring
        // exactly its stated number of arguments.
        call.expectArguments(2);
        return Value(registered(call.self, call.args[0], call.args[1]));
    }, Visibility::Private);
    kvo.define("add_observer_block", [](const Call& call) {
        call.expectArguments(2);
        return addBlock(call.self, call.args[0], call.args[1], call.block);
    }, Visibility::Private);
    kvo.define("remove_observer_block", [](const Call& call) {
        call.expectArguments(2);
        return removeBlocks(call.self, call.args[0], call.args[1]);
    }, Visibility::Private);
    kvo.define("remove_all_observer_blocks", [](const Call& call) { return removeAllBlocks(call.self); },
               Visibility::Private);
    kvo.define("collection?", [](const Call& call) {
        call.expectArguments(1);
        return Value(isCollectionChange(call.args[0]));
    }, Visibility::Private);
    kvo.define("observeValueForKeyPath:ofObject:change:context:", [](const Call& call) {
        call.expectArguments(4);
        Value table = targets(call.self);
        if (!table.isDictionary())
            return Value();
        const Value* paths = table.asDictionary().find(call.args[1]);
        // The notification's second argument (the object) and first argument (the key path, as
        // text) pick the block list; an unknown pair answers nil.
        const Value* blocks = paths ? paths->asDictionary().find(Value(call.args[0].toText())) : nullptr;
        if (!blocks)
            return Value();
        const auto& change = call.args[2].asDictionary();
        // Blocks get the old and new values, each nil when the change lacks it. A collection
        // change adds its indexes as a third argument.
        std::vector<Value> arguments {change.find(Value("old")) ? *change.find(Value("old")) : Value(),
                                      change.find(Value("new")) ? *change.find(Value("new")) : Value()};
        if (isCollectionChange(call.args[2]))
            arguments.push_back(change.find(Value("indexes")) ? *change.find(Value("indexes")) : Value());
        // A copy: a block may unobserve while the others are still to run.
        std::vector<Value> toRun(blocks->asList().begin(), blocks->asList().end());
        for (const auto& block : toRun)
            block.call(runtime::Args(arguments.data(), arguments.size()));
        return Value();
    }, Visibility::Private);
}

} // namespace qw::conveniences
