#pragma once

#include <functional>
#include <vector>

#include "runtime/Value.h"

namespace qw::support {

using runtime::Value;

// The elements of a collection in order: a list's elements, a dictionary's [key, value]
// pairs, an integer range's integers (TypeError "can't iterate from Float" for a range
// whose first value is not an integer), a text's lines are not elements.
std::vector<Value> elements_of(const Value& collection);

// Whether the collection includes the value: a list's element, a dictionary's key, a
// range's member (ranges inside ranges too), a text's substring; other receivers are asked
// `include?` by name.
bool includes(const Value& collection, const Value& value);
inline bool exclude(const Value& collection, const Value& value) { return !includes(collection, value); }

using ElementMapper = std::function<Value(const Value& element)>;

// The block's answers for each element and its index.
Value collect_with_index(const Value& collection, const std::function<Value(const Value& element, int64_t index)>& fn);
// The elements (or the block's answers) added with `+` from the first onward; the
// identity only when that gives nil or false, as for an empty collection.
Value sum(const Value& collection, const Value& identity = Value(0), const ElementMapper& mapper = {});
// A dictionary from the block's answer for each element to the element; later ones win.
Value index_by(const Value& collection, const ElementMapper& mapper);
// Walks a collection's elements from the last to the first.
void reverse_each(const Value& collection, const std::function<void(const Value&)>& visit);

// Whether two or more elements (or two or more for which the predicate holds) exist.
bool many(const Value& collection, const std::function<bool(const Value&)>& predicate = {});

} // namespace qw::support
