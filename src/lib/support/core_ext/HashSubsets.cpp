/*
 * Takes subsets of runtime dictionaries by key and merges them, shallowly or deeply. Reads and
 * writes go through hash_has_key, hash_get, hash_store and hash_delete, so an indifferent
 * dictionary keeps its own key rule. New results come from new_hash_like (same class, no default)
 * or from dup_hash. deep_merge copies the receiver and then runs deep_merge_bang on the copy.
 * deep_delete_if rebuilds plain dictionaries recursively.
 */
#include "lib/support/core_ext/HashSubsets.h"

#include <vector>

#include "lib/support/core_ext/HashWithIndifferentAccess.h"
#include "runtime/List.h"

namespace qw::support {

using runtime::List;

namespace {

// For an indifferent dictionary, symbol keys become text, so the keys compare equal to the keys as
// stored: :a becomes "a". slice and slice_bang rely on this before they search with includes().
std::vector<Value> convertedKeys(const Dictionary& hash, Args keys)
{
    std::vector<Value> out(keys.begin(), keys.end());
    if (HashWithIndifferentAccess::is(hash))
        for (auto& key : out)
            key = HashWithIndifferentAccess::convert_key(key);
    return out;
}

// Linear search by ==, so callers that loop over keys do work proportional to keys times given
// keys.
bool includes(const std::vector<Value>& values, const Value& v)
{
    for (const auto& value : values)
        if (value == v)
            return true;
    return false;
}

} // namespace

std::shared_ptr<Dictionary> dup_hash(const Dictionary& hash)
{
    return std::make_shared<Dictionary>(hash);
}

std::shared_ptr<Dictionary> slice(Dictionary& hash, Args keys)
{
    // new_hash_like gives a result without the receiver's default. Pairs go in the order of the
    // arguments, and a repeated key is simply stored again.
    auto result = new_hash_like(hash);
    for (const auto& key : convertedKeys(hash, keys))
        if (hash_has_key(hash, key))
            hash_store(*result, key, hash_get(hash, key));
    return result;
}

std::shared_ptr<Dictionary> slice_bang(Dictionary& hash, Args keys)
{
    // others holds the receiver's keys that were not asked for, in the receiver's order. Both
    // slices are taken before clear(), because they read from the receiver. Example: {a:1, b:2}
    // with :a gives others [:b], answers {b:2}, and leaves the receiver as {a:1}.
    std::vector<Value> given = convertedKeys(hash, keys);
    std::vector<Value> others;
    for (const auto& key : hash.keys())
        if (!includes(given, key))
            others.push_back(key);
    auto dropped = slice(hash, others);
    auto kept = slice(hash, given);
    hash.clear();
    hash.setDefaultValue(Value());
    for (const auto& entry : kept->entries())
        hash.set(entry.key, entry.value);
    return dropped;
}

std::shared_ptr<Dictionary> extract_bang(Dictionary& hash, Args keys)
{
    // The keys are not converted here; hash_has_key and hash_delete convert them for an
    // indifferent receiver. The has_key check makes the empty optional from delete unreachable, so
    // value_or is only a guard.
    auto result = new_hash_like(hash);
    for (const auto& key : keys)
        if (hash_has_key(hash, key))
            hash_store(*result, key, hash_delete(hash, key).value_or(Value()));
    return result;
}

std::shared_ptr<Dictionary> except(const Dictionary& hash, Args keys)
{
    // The loop walks the original dictionary's keys while it erases from the copy, so nothing is
    // changed while it is being iterated. Rejected keys are compared with the stored keys by ==
    // exactly as given.
    std::vector<Value> rejected(keys.begin(), keys.end());
    auto copy = dup_hash(hash);
    for (const auto& key : hash.keys())
        if (includes(rejected, key))
            copy->erase(key);
    return copy;
}

Dictionary& except_bang(Dictionary& hash, Args keys)
{
    // A key the dictionary does not have is passed over without error.
    for (const auto& key : keys)
        hash_delete(hash, key);
    return hash;
}

std::shared_ptr<Dictionary> reverse_merge(Dictionary& hash, Dictionary& other)
{
    // For an indifferent other, merge duplicates other and then updates it with the receiver, so
    // the receiver's values win. Otherwise a copy of other is overwritten by each receiver pair.
    // Example: receiver {a:1}, other {a:0, b:2} gives {a:1, b:2}.
    if (HashWithIndifferentAccess::is(other))
        return HashWithIndifferentAccess::merge(other, hash);
    auto result = dup_hash(other);
    for (const auto& entry : hash.entries())
        result->set(entry.key, entry.value);
    return result;
}

Dictionary& reverse_merge_bang(Dictionary& hash, Dictionary& other)
{
    // The entries are copied into a vector first, so passing the receiver as other does not change
    // the sequence being walked.
    for (const auto& entry : std::vector(other.entries()))
        if (!hash.contains(entry.key))
            hash.set(entry.key, entry.value);
    return hash;
}

std::shared_ptr<Dictionary> deep_merge(const Dictionary& hash, Dictionary& other, const DeepMergeBlock& block)
{
    // The copy keeps the receiver unchanged, and deep_merge_bang merges nested dictionaries
    // through deep_merge copies, so nested dictionaries of the receiver are not modified either.
    auto copy = dup_hash(hash);
    deep_merge_bang(*copy, other, block);
    return copy;
}

Dictionary& deep_merge_bang(Dictionary& hash, Dictionary& other, const DeepMergeBlock& block)
{
    for (const auto& [key, given] : std::vector(other.entries())) {
        // hash_get answers the dictionary's default for a missing key, so that default can reach
        // the block as current. The block runs only when current is truthy. Example: a block
        // adding the two values turns {n:1} merged with {n:2} into 3, while {n:nil} simply takes
        // 2.
        Value current = hash_get(hash, key);
        if (current.isDictionary() && given.isDictionary())
            hash_store(hash, key, Value(deep_merge(current.asDictionary(), given.asDictionary(), block)));
        else if (block && current.truthy())
            hash_store(hash, key, block(key, current, given));
        else
            hash_store(hash, key, given);
    }
    return hash;
}

std::shared_ptr<Dictionary> deep_delete_if(const Dictionary& hash, const PairPredicate& predicate)
{
    // The result is always a plain Dictionary, without the source's class or default. The
    // predicate is tested before recursing, so the contents of a removed dictionary are never
    // visited. Only dictionaries held directly in a list are filtered; other list elements, nested
    // lists included, are carried over unchanged.
    auto result = std::make_shared<Dictionary>();
    for (const auto& [key, value] : std::vector(hash.entries())) {
        if (predicate(key, value))
            continue;
        if (value.isDictionary()) {
            result->set(key, Value(deep_delete_if(value.asDictionary(), predicate)));
        } else if (value.isList()) {
            auto list = std::make_shared<List>();
            for (const auto& element : value.asList())
                list->push(element.isDictionary() ? Value(deep_delete_if(element.asDictionary(), predicate)) : element);
            result->set(key, Value(list));
        } else {
            result->set(key, value);
        }
    }
    return result;
}

} // namespace qw::support
