/*
 * Range tests and sums built on Range::covers and Value::compare. include_with_range extends plain
 * coverage to nested ranges by checking the inner start and comparing the two ends, and range_sum
 * uses the closed formula for integer ranges.
 */
#include "lib/support/core_ext/RangeHelpers.h"

#include "lib/support/core_ext/EnumerableHelpers.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/RangeError.h"

namespace qw::support {

namespace {

int compareEnds(const Value& a, const Value& b)
{
    if (auto order = a.compare(b))
        return *order;
    // Ends that cannot be compared raise ArgumentError instead of giving an order.
    throw runtime::ArgumentError("comparison of " + a.classOf().name() + " with " + b.inspect() + " failed");
}

} // namespace

bool include_without_range(const Range& range, const Value& value)
{
    return range.covers(value);
}

bool include_with_range(const Range& range, const Value& value)
{
    if (!value.isRange())
        return include_without_range(range, value);
    const Range& inner = value.asRange();
    if (!include_without_range(range, inner.begin()))
        return false;
    int order = compareEnds(inner.end(), range.end());
    // Only an inclusive inner end against an exclusive outer end must be strictly smaller: 1...10
    // against 1..10 compares 10 with 10, order 0, so it is refused.
    return range.exclusive() && !inner.exclusive() ? order < 0 : order <= 0;
}

bool overlaps(const Range& range, const Range& other)
{
    return range.covers(other.begin()) || other.covers(range.begin());
}

Value range_sum(const Range& range, const Value& identity)
{
    if (!range.begin().isInteger() || !range.end().isInteger())
        return sum(Value::range(range.begin(), range.end(), range.exclusive()), identity);
    __int128 first = range.begin().asInteger();
    __int128 last = range.end().asInteger() - (range.exclusive() ? 1 : 0);
    if (last < first)
        return identity;
    // Arithmetic series in 128 bits, so the product cannot overflow before the range check: 1...4
    // gives last 3, then 3 times 4 over 2 is 6.
    __int128 total = (last - first + 1) * (last + first) / 2;
    if (total > INT64_MAX || total < INT64_MIN)
        throw runtime::RangeError("integer sum out of the 64-bit range");
    return Value(static_cast<int64_t>(total));
}

} // namespace qw::support
