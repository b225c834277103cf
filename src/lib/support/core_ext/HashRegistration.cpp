/*
 * Defines the runtime methods of Hash and of the indifferent-access hash class. Each method is a
 * lambda that checks argument counts, unpacks the call and forwards to the HashKeys, HashSubsets
 * or HashWithIndifferentAccess helpers. Hash gets subset, merge and key-transform methods. The
 * indifferent class gets its own constructor, accessors, merges and conversions, which route keys
 * through HWIA. Runtime blocks are captured by value in std::function wrappers and called with
 * positional arguments.
 */
#include "lib/support/core_ext/HashRegistration.h"

#include "lib/support/core_ext/HashKeys.h"
#include "lib/support/core_ext/HashSubsets.h"
#include "lib/support/core_ext/HashWithIndifferentAccess.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::support {

using runtime::Call;
using runtime::Runtime;
using runtime::Symbol;
using HWIA = HashWithIndifferentAccess;

namespace {

// Binds one function under several method names, used for aliases.
void define(runtime::Class& c, std::initializer_list<const char*> names, const runtime::MethodFunction& fn)
{
    for (const char* name : names)
        c.define(name, fn);
}

Dictionary& self_hash(const Call& call)
{
    return call.self.asDictionary();
}

// The hash argument of a merge. Any other value is asked for the operation that the
// merge needs of it, which a value that is no hash does not answer.
Dictionary& hash_argument(const Call& call, const char* needed)
{
    // Exactly one argument is required before the type is checked.
    call.expectArguments(1);
    const Value& v = call.args[0];
    if (v.isDictionary())
        return v.asDictionary();
    // The send's answer is unused. A value lacking the needed method raises from this send, and
    // one that has it still gets the TypeError below.
    v.publicSend(Symbol(needed));
    throw runtime::TypeError("no implicit conversion of " + v.classOf().name() + " into Hash");
}

// The caller's block as a key mapper: without a block the first key fails, as a call of
// nothing does; an empty hash never asks.
KeyMapper mapper_of(const Call& call)
{
    // No positional arguments are accepted. The block is captured as it is, so a nil block fails
    // only when the first key is mapped.
    call.expectArguments(0);
    Value block = call.block;
    return [block](const Value& key) { return block.call({key}); };
}

DeepMergeBlock deep_merge_block_of(const Call& call)
{
    // Without a block, an empty function is passed and the helper uses its own conflict rule.
    if (call.block.isNil())
        return {};
    Value block = call.block;
    return [block](const Value& key, const Value& current, const Value& given) {
        return block.call({key, current, given});
    };
}

HWIA::MergeBlock merge_block_of(const Call& call)
{
    if (call.block.isNil())
        return {};
    Value block = call.block;
    return [block](const Value& key, const Value& old, const Value& given) { return block.call({key, old, given}); };
}

Value list_of(std::vector<Value> values)
{
    return Value(std::make_shared<runtime::List>(std::move(values)));
}

void registerSubsetsAndMerges(runtime::Class& hash)
{
    // slice, slice!, extract!, except and except! pass every argument straight through as keys.
    hash.define("slice", [](const Call& call) { return Value(slice(self_hash(call), call.args)); });
    hash.define("slice!", [](const Call& call) { return Value(slice_bang(self_hash(call), call.args)); });
    hash.define("extract!", [](const Call& call) { return Value(extract_bang(self_hash(call), call.args)); });
    hash.define("except", [](const Call& call) { return Value(except(self_hash(call), call.args)); });
    hash.define("except!", [](const Call& call) {
        except_bang(self_hash(call), call.args);
        // except! answers the receiver rather than the helper's result.
        return call.self;
    });
    hash.define("reverse_merge", [](const Call& call) {
        call.expectArguments(1);
        // A non-hash argument is asked merge with the receiver, so that argument's own merge
        // decides the result.
        if (!call.args[0].isDictionary())
            return call.args[0].publicSend(Symbol("merge"), {call.self});
        return Value(reverse_merge(self_hash(call), call.args[0].asDictionary()));
    });
    define(hash, {"reverse_merge!", "reverse_update"}, [](const Call& call) {
        // The in-place reverse merges answer the receiver they changed.
        reverse_merge_bang(self_hash(call), hash_argument(call, "each_pair"));
        return call.self;
    });
    hash.define("deep_merge", [](const Call& call) {
        return Value(deep_merge(self_hash(call), hash_argument(call, "each_pair"), deep_merge_block_of(call)));
    });
    hash.define("deep_merge!", [](const Call& call) {
        deep_merge_bang(self_hash(call), hash_argument(call, "each_pair"), deep_merge_block_of(call));
        return call.self;
    });
    hash.define("deep_delete_if", [](const Call& call) {
        call.expectArguments(0);
        Value block = call.block;
        // The block receives each key and value, and a truthy answer deletes the pair.
        return Value(deep_delete_if(self_hash(call), [block](const Value& key, const Value& value) {
            return block.call({key, value}).truthy();
        }));
    });
}

void registerKeyTransforms(runtime::Class& hash)
{
    using Copy = std::shared_ptr<Dictionary> (*)(const Dictionary&);
    using InPlace = Dictionary& (*)(Dictionary&);
    // Each helper is paired with its names, so aliases such as to_options share one function.
    const std::pair<std::vector<const char*>, Copy> copies[] = {
        {{"stringify_keys"}, &stringify_keys},
        {{"symbolize_keys", "to_options"}, &symbolize_keys},
        {{"deep_stringify_keys"}, &deep_stringify_keys},
        {{"deep_symbolize_keys"}, &deep_symbolize_keys},
    };
    for (const auto& [names, copy] : copies)
        for (const char* name : names)
            hash.define(name, [copy](const Call& call) {
                call.expectArguments(0);
                return Value(copy(self_hash(call)));
            });
    const std::pair<std::vector<const char*>, InPlace> changes[] = {
        {{"stringify_keys!"}, &stringify_keys_bang},
        {{"symbolize_keys!", "to_options!"}, &symbolize_keys_bang},
        {{"deep_stringify_keys!"}, &deep_stringify_keys_bang},
        {{"deep_symbolize_keys!"}, &deep_symbolize_keys_bang},
    };
    for (const auto& [names, change] : changes)
        for (const char* name : names)
            hash.define(name, [change](const Call& call) {
                call.expectArguments(0);
                change(self_hash(call));
                // The in-place transforms answer the receiver, not the helper's returned
                // reference.
                return call.self;
            });

    hash.define("transform_keys", [](const Call& call) { return Value(transform_keys(self_hash(call), mapper_of(call))); });
    hash.define("transform_keys!", [](const Call& call) {
        transform_keys_bang(self_hash(call), mapper_of(call));
        return call.self;
    });
    hash.define("deep_transform_keys", [](const Call& call) {
        return Value(deep_transform_keys(self_hash(call), mapper_of(call)));
    });
    hash.define("deep_transform_keys!", [](const Call& call) {
        deep_transform_keys_bang(self_hash(call), mapper_of(call));
        return call.self;
    });
    // All arguments go to assert_valid_keys, where nested lists are flattened.
    hash.define("assert_valid_keys", [](const Call& call) {
        assert_valid_keys(self_hash(call), call.args);
        return call.self;
    });

    // On plain hashes these names build an indifferent copy; the indifferent class redefines both
    // below.
    define(hash, {"with_indifferent_access", "nested_under_indifferent_access"}, [](const Call& call) {
        call.expectArguments(0);
        return Value(with_indifferent_access(self_hash(call)));
    });
}

void registerIndifferentHash(runtime::Class& c)
{
    c.defineClassMethod("new_from_hash_copying_default", [](const Call& call) {
        // A non-hash argument is asked default before the TypeError is raised.
        return Value(HWIA::new_from_hash_copying_default(hash_argument(call, "default")));
    });
    // Class-level [] builds an instance from its arguments taken as pairs.
    c.defineClassMethod("[]", [](const Call& call) { return Value(HWIA::from_pairs(call.args)); });
    c.define(
        "initialize",
        [](const Call& call) {
            call.expectArguments(0, 1);
            // With no argument or a non-hash argument, construction is left to super. With a hash,
            // the block becomes the default block before the entries are copied through update.
            if (call.args.empty() || !call.args[0].isDictionary())
                return call.super();
            if (!call.block.isNil())
                self_hash(call).setDefaultBlock(call.block);
            HWIA::update(self_hash(call), call.args[0].asDictionary());
            return Value();
        },
        runtime::Visibility::Private);

    // extractable_options? always answers true for this class.
    c.define("extractable_options?", [](const Call&) { return Value(true); });
    // with_indifferent_access answers a duplicate, while nested_under_indifferent_access answers
    // the receiver itself.
    c.define("with_indifferent_access", [](const Call& call) { return Value(HWIA::dup(self_hash(call))); });
    c.define("nested_under_indifferent_access", [](const Call& call) { return call.self; });
    c.define("default", [](const Call& call) {
        call.expectArguments(0, 1);
        return HWIA::default_for(self_hash(call), call.args.empty() ? Value() : call.args[0]);
    });
    define(c, {"[]=", "store"}, [](const Call& call) {
        call.expectArguments(2);
        HWIA::store(self_hash(call), call.args[0], call.args[1]);
        // The assignment answers the argument as given, not the stored converted value.
        return call.args[1];
    });
    define(c, {"update", "merge!"}, [](const Call& call) {
        HWIA::update(self_hash(call), hash_argument(call, "each_pair"), merge_block_of(call));
        return call.self;
    });
    define(c, {"key?", "include?", "has_key?", "member?"}, [](const Call& call) {
        call.expectArguments(1);
        return Value(HWIA::has_key(self_hash(call), call.args[0]));
    });
    c.define("fetch", [](const Call& call) {
        call.expectArguments(1, 2);
        const Value& key = call.args[0];
        // With a block and a missing key, the block receives the converted key. Otherwise
        // HWIA::fetch is used, with the optional second argument as the default.
        if (!call.block.isNil() && !HWIA::has_key(self_hash(call), key))
            return call.block.call({HWIA::convert_key(key)});
        return HWIA::fetch(self_hash(call), key, call.args.size() > 1 ? std::optional(call.args[1]) : std::nullopt);
    });
    c.define("values_at", [](const Call& call) { return list_of(HWIA::values_at(self_hash(call), call.args)); });
    c.define("dup", [](const Call& call) {
        call.expectArguments(0);
        return Value(HWIA::dup(self_hash(call)));
    });
    c.define("merge", [](const Call& call) {
        return Value(HWIA::merge(self_hash(call), hash_argument(call, "each_pair"), merge_block_of(call)));
    });
    c.define("reverse_merge", [](const Call& call) {
        // reverse_merge, reverse_merge! and replace require a hash argument, probing a non-hash
        // with default.
        return Value(HWIA::reverse_merge(self_hash(call), hash_argument(call, "default")));
    });
    c.define("reverse_merge!", [](const Call& call) {
        HWIA::reverse_merge_bang(self_hash(call), hash_argument(call, "default"));
        return call.self;
    });
    c.define("replace", [](const Call& call) {
        HWIA::replace(self_hash(call), hash_argument(call, "default"));
        return call.self;
    });
    c.define("delete", [](const Call& call) {
        call.expectArguments(1);
        if (auto removed = HWIA::delete_key(self_hash(call), call.args[0]))
            return *removed;
        // For a missing key, the block's answer for the converted key is returned, or nil without
        // a block.
        return call.block.isNil() ? Value() : call.block.call({HWIA::convert_key(call.args[0])});
    });
    // These in-place forms answer the receiver without changing it.
    define(c, {"stringify_keys!", "deep_stringify_keys!", "to_options!"}, [](const Call& call) {
        call.expectArguments(0);
        return call.self;
    });
    define(c, {"stringify_keys", "deep_stringify_keys"}, [](const Call& call) {
        call.expectArguments(0);
        return Value(HWIA::stringify_keys(self_hash(call)));
    });
    c.define("symbolize_keys", [](const Call& call) {
        call.expectArguments(0);
        return Value(HWIA::symbolize_keys(self_hash(call)));
    });
    c.define("deep_symbolize_keys", [](const Call& call) {
        call.expectArguments(0);
        return Value(HWIA::deep_symbolize_keys(self_hash(call)));
    });
    // The two in-place symbolizing methods are removed from this class, so calling them fails.
    c.undefMethod("symbolize_keys!");
    c.undefMethod("deep_symbolize_keys!");
    // convert_key and convert_value are protected, so they are callable only from within instances
    // of this class and related ones.
    c.define(
        "convert_key",
        [](const Call& call) {
            call.expectArguments(1);
            return HWIA::convert_key(call.args[0]);
        },
        runtime::Visibility::Protected);
    c.define(
        "convert_value",
        [](const Call& call) {
            call.expectArguments(1);
            return HWIA::convert_value(call.args[0]);
        },
        runtime::Visibility::Protected);
}

} // namespace

void registerHashOperations(Runtime& rt)
{
    auto& hash = rt.classNamed("Hash");
    registerSubsetsAndMerges(hash);
    registerKeyTransforms(hash);
    registerIndifferentHash(HWIA::classObject());
}

} // namespace qw::support
