#pragma once

#include <functional>
#include <memory>

#include "runtime/Value.h"

namespace qw::support {

using runtime::Args;
using runtime::Dictionary;
using runtime::Value;

// Parts of a dictionary by key. New dictionaries are of the receiver's class and have no
// default; an indifferent receiver converts the keys it is given.

// The given keys that the dictionary has, with its values, in argument order.
std::shared_ptr<Dictionary> slice(Dictionary& hash, Args keys);
// Keeps only the given keys (the receiver loses its default) and answers the pairs dropped.
std::shared_ptr<Dictionary> slice_bang(Dictionary& hash, Args keys);
// Removes the given keys that the dictionary has and answers them with their values.
std::shared_ptr<Dictionary> extract_bang(Dictionary& hash, Args keys);
// A copy (same class, same default) without the pairs whose key equals one of the keys;
// the receiver is unchanged and absent keys are no error.
std::shared_ptr<Dictionary> except(const Dictionary& hash, Args keys);
// Removes each given key; answers the receiver.
Dictionary& except_bang(Dictionary& hash, Args keys);

// The other dictionary merged with the receiver: the receiver's values win, the other's
// keys come first, and the result has the other's class and default.
std::shared_ptr<Dictionary> reverse_merge(Dictionary& hash, Dictionary& other);
// Adds the other's keys that the receiver lacks, at the end; answers the receiver.
Dictionary& reverse_merge_bang(Dictionary& hash, Dictionary& other);
inline Dictionary& reverse_update(Dictionary& hash, Dictionary& other) { return reverse_merge_bang(hash, other); }

// Called for a key whose current value is neither nil nor false and not both sides dictionaries.
using DeepMergeBlock = std::function<Value(const Value& key, const Value& current, const Value& given)>;
// Merges recursively: two dictionaries under one key merge into a merged copy.
std::shared_ptr<Dictionary> deep_merge(const Dictionary& hash, Dictionary& other, const DeepMergeBlock& block = {});
Dictionary& deep_merge_bang(Dictionary& hash, Dictionary& other, const DeepMergeBlock& block = {});

// A new plain dictionary without the pairs, at any depth (inside dictionaries and the
// dictionaries directly inside lists), for which the predicate holds.
using PairPredicate = std::function<bool(const Value& key, const Value& value)>;
std::shared_ptr<Dictionary> deep_delete_if(const Dictionary& hash, const PairPredicate& predicate);

// A copy of a dictionary that keeps its class and default (the language's `dup`).
std::shared_ptr<Dictionary> dup_hash(const Dictionary& hash);

} // namespace qw::support
