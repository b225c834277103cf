#pragma once

#include <functional>
#include <memory>

#include "runtime/Value.h"

namespace qw::support {

using runtime::Args;
using runtime::Dictionary;
using runtime::Value;

using KeyMapper = std::function<Value(const Value& key)>;

// Key transforms of dictionaries. The copying forms answer a new plain dictionary (no
// default, not of the receiver's class); the in-place forms change the receiver and
// answer it. Where two keys map to equal keys, the later one in order wins.
std::shared_ptr<Dictionary> transform_keys(const Dictionary& hash, const KeyMapper& mapper);
// Works over a snapshot of the keys: for each, the new key is computed, the pair removed,
// and its value stored under the new key.
Dictionary& transform_keys_bang(Dictionary& hash, const KeyMapper& mapper);

std::shared_ptr<Dictionary> stringify_keys(const Dictionary& hash);
Dictionary& stringify_keys_bang(Dictionary& hash);
// Texts become symbols; a key without a symbol form stays as it is.
std::shared_ptr<Dictionary> symbolize_keys(const Dictionary& hash);
Dictionary& symbolize_keys_bang(Dictionary& hash);
inline std::shared_ptr<Dictionary> to_options(const Dictionary& hash) { return symbolize_keys(hash); }
inline Dictionary& to_options_bang(Dictionary& hash) { return symbolize_keys_bang(hash); }

// The deep forms also map the keys of dictionaries among the values, and of dictionaries
// that are elements of list values (lists inside lists are not entered). Nested
// dictionaries are replaced by mapped copies, also by the in-place forms.
std::shared_ptr<Dictionary> deep_transform_keys(const Dictionary& hash, const KeyMapper& mapper);
Dictionary& deep_transform_keys_bang(Dictionary& hash, const KeyMapper& mapper);
std::shared_ptr<Dictionary> deep_stringify_keys(const Dictionary& hash);
Dictionary& deep_stringify_keys_bang(Dictionary& hash);
std::shared_ptr<Dictionary> deep_symbolize_keys(const Dictionary& hash);
Dictionary& deep_symbolize_keys_bang(Dictionary& hash);

// Answers the receiver when each of its keys is among the allowed keys (given one by one
// or in nested lists, compared by equality); otherwise raises ArgumentError
// "Unknown key: KEY" for the first key that is not.
Dictionary& assert_valid_keys(Dictionary& hash, Args allowed);

// The key rules of the conversions.
Value key_to_text(const Value& key);
Value key_to_symbol(const Value& key);

} // namespace qw::support
