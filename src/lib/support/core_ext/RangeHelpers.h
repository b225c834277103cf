#pragma once

#include "runtime/Value.h"

namespace qw::support {

using runtime::Range;
using runtime::Value;

// The object model's own inclusion test of a range (its ends compared with the value).
bool include_without_range(const Range& range, const Value& value);
// Inclusion that also answers for a range inside a range: 1..10 includes 2..5, and
// 1...10 includes 1..9 and 1...10 but not 1..10.
bool include_with_range(const Range& range, const Value& value);
// Whether either range covers the other's first value.
bool overlaps(const Range& range, const Range& other);

// The sum of an integer range by formula, else of its elements; identity when empty.
Value range_sum(const Range& range, const Value& identity = Value(0));

} // namespace qw::support
