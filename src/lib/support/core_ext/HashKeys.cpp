/*
 * Implements key transforms of dictionaries. Copying forms build a new dictionary; in-place forms
 * erase each key and store its value under the mapped key. The deep forms pass each value through
 * deepValue so that nested dictionaries are mapped too. key_to_text and key_to_symbol are the two
 * mappers behind the stringify and symbolize shortcuts. assert_valid_keys checks keys against a
 * flattened allowed list.
 */
#include "lib/support/core_ext/HashKeys.h"

#include "runtime/ArgumentError.h"
#include "runtime/StandardError.h"

namespace qw::support {

using runtime::List;

namespace {

Value deepValue(const Value& value, const KeyMapper& mapper)
{
    // Nested dictionaries, and dictionaries that are list elements, are replaced by mapped copies;
    // every other value is kept as it is.
    if (value.isDictionary())
        return Value(deep_transform_keys(value.asDictionary(), mapper));
    if (value.isList()) {
        auto copy = std::make_shared<List>();
        for (const auto& element : value.asList())
            copy->push(element.isDictionary() ? Value(deep_transform_keys(element.asDictionary(), mapper)) : element);
        return Value(copy);
    }
    return value;
}

void flattenInto(Args values, std::vector<Value>& out)
{
    for (const auto& value : values) {
        // Recursion flattens lists at any depth. Example: a, [b, [c]] gives a, b, c.
        if (value.isList())
            flattenInto(Args(value.asList().items()), out);
        else
            out.push_back(value);
    }
}

} // namespace

Value key_to_text(const Value& key)
{
    return Value(key.toText());
}

Value key_to_symbol(const Value& key)
{
    if (key.isSymbol())
        return key;
    if (key.isText())
        return Value::symbol(key.asText());
    try {
        // Any other key is asked for to_sym. A key whose to_sym raises a StandardError is kept
        // unchanged.
        return key.send(runtime::Symbol("to_sym"));
    } catch (const runtime::StandardError&) {
        return key;
    }
}

std::shared_ptr<Dictionary> transform_keys(const Dictionary& hash, const KeyMapper& mapper)
{
    auto result = std::make_shared<Dictionary>();
    // Entries are snapshotted before the new dictionary is filled.
    for (const auto& entry : std::vector(hash.entries()))
        result->set(mapper(entry.key), entry.value);
    return result;
}

Dictionary& transform_keys_bang(Dictionary& hash, const KeyMapper& mapper)
{
    // The loop works over the key snapshot, so a new key can collide with one not yet visited.
    // Example: {a: 1, b: 2} with a→b and b→c first stores b=1 over 2, then moves that 1 to c,
    // giving {c: 1}.
    for (const auto& key : hash.keys()) {
        Value newKey = mapper(key);
        // A key already erased by an earlier step answers nil here.
        Value value = hash.erase(key).value_or(Value());
        hash.set(std::move(newKey), std::move(value));
    }
    return hash;
}

std::shared_ptr<Dictionary> stringify_keys(const Dictionary& hash) { return transform_keys(hash, key_to_text); }
Dictionary& stringify_keys_bang(Dictionary& hash) { return transform_keys_bang(hash, key_to_text); }
std::shared_ptr<Dictionary> symbolize_keys(const Dictionary& hash) { return transform_keys(hash, key_to_symbol); }
Dictionary& symbolize_keys_bang(Dictionary& hash) { return transform_keys_bang(hash, key_to_symbol); }

std::shared_ptr<Dictionary> deep_transform_keys(const Dictionary& hash, const KeyMapper& mapper)
{
    auto result = std::make_shared<Dictionary>();
    for (const auto& entry : std::vector(hash.entries())) {
        Value newKey = mapper(entry.key);
        result->set(std::move(newKey), deepValue(entry.value, mapper));
    }
    return result;
}

Dictionary& deep_transform_keys_bang(Dictionary& hash, const KeyMapper& mapper)
{
    for (const auto& key : hash.keys()) {
        // Here the pair is removed before the mapper runs, the reverse of transform_keys_bang.
        Value value = hash.erase(key).value_or(Value());
        Value newKey = mapper(key);
        hash.set(std::move(newKey), deepValue(value, mapper));
    }
    return hash;
}

std::shared_ptr<Dictionary> deep_stringify_keys(const Dictionary& hash) { return deep_transform_keys(hash, key_to_text); }
Dictionary& deep_stringify_keys_bang(Dictionary& hash) { return deep_transform_keys_bang(hash, key_to_text); }
std::shared_ptr<Dictionary> deep_symbolize_keys(const Dictionary& hash) { return deep_transform_keys(hash, key_to_symbol); }
Dictionary& deep_symbolize_keys_bang(Dictionary& hash) { return deep_transform_keys_bang(hash, key_to_symbol); }

Dictionary& assert_valid_keys(Dictionary& hash, Args allowed)
{
    std::vector<Value> valid;
    // Allowed keys may arrive nested in lists; they are flattened once, before checking.
    flattenInto(allowed, valid);
    // Each key is compared by equality in a linear scan, and the first unknown key stops the
    // check.
    for (const auto& entry : hash.entries()) {
        bool known = false;
        for (const auto& v : valid)
            if (entry.key == v) {
                known = true;
                break;
            }
        if (!known)
            throw runtime::ArgumentError("Unknown key: " + entry.key.toText());
    }
    return hash;
}

} // namespace qw::support
