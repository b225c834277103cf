#pragma once

#include <functional>
#include <memory>
#include <string>

#include "runtime/Value.h"

namespace qw::support {

using runtime::Args;
using runtime::Dictionary;
using runtime::List;
using runtime::Value;

// Takes a trailing options dictionary (of any dictionary class) off an argument list;
// answers a new empty dictionary when the last element is not one.
std::shared_ptr<Dictionary> extract_options_bang(List& list);

// The list's text in a named format: "db" joins the elements' ids with "," ("null" for
// an empty list); every other format gives the object model's own text.
std::string to_formatted_s(const List& list, std::string_view format = "default");

// An English enumeration: "a", "a and b", "a, b, and c".
struct SentenceConnectors {
    std::string words = ", ";
    std::string twoWords = " and ";
    std::string lastWord = ", and ";
};
std::string to_sentence(const List& list, const SentenceConnectors& connectors = {});
// The same with an options dictionary keyed by the symbols words_connector,
// two_words_connector and last_word_connector (nil means the empty text); any other key
// raises ArgumentError "Unknown key: KEY".
std::string to_sentence(const List& list, Dictionary& options);

// The elements from a position to the end (an empty list past the end; negative
// positions count from the end), up to a position inclusive, and the second element.
Value from(const List& list, int64_t position);
// ArgumentError "negative array size" for a position below -1.
Value to(const List& list, int64_t position);
Value second(const List& list);

// Consecutive groups of `size` elements; the last group is filled up with `fill` unless
// fill is false. A size of 0 raises ZeroDivisionError "divided by 0" (ArgumentError
// "invalid slice size" without fill).
Value in_groups_of(const List& list, int64_t size, const Value& fill = Value());
// `number` groups of equal length; the first ones take the remainder, the others are
// filled up unless fill is false.
Value in_groups(const List& list, int64_t number, const Value& fill = Value());
// Groups between the elements equal to the value or for which the predicate holds.
Value split(const List& list, const Value& value = Value(), const std::function<bool(const Value&)>& predicate = {});

// A list of anything: nil gives an empty list, a list itself, another value a list of it.
Value wrap(const Value& value);

// `unshift` and `<<` under other names; both answer the receiver.
List& prepend(List& list, Args values);
List& append(List& list, const Value& value);

// Whether some element (a dictionary) has the key, or holds the value. An element that
// is not a dictionary raises NoMethodError.
bool has_hash_key(const List& list, const Value& key);
bool has_hash_value(const List& list, const Value& value);

// Walks from the last element to the first; the size is read once, and an index that has
// fallen off the end (the visitor removed elements) yields nil.
void reverse_each(const List& list, const std::function<void(const Value&)>& visit);

} // namespace qw::support
