/*
 * Checks the range and enumerable helpers against expected results built from the shared test
 * value constructors. Range containment, overlap and sums run on range values. Summing, indexing,
 * counting, exclusion and reverse iteration run on lists, dictionaries and ranges. The local
 * `range` helper only forwards to Value::range so the tables stay short.
 */
#include <gtest/gtest.h>

#include "lib/support/core_ext/EnumerableHelpers.h"
#include "lib/support/core_ext/PatternText.h"
#include "lib/support/core_ext/RangeHelpers.h"
#include "runtime/Dictionary.h"
#include "runtime/Range.h"
#include "support/TestValues.h"

using namespace qw::support;
using namespace qw::support::test;

namespace {
// `exclusive` defaults to false, so range(1, 10) holds 10 and range(1, 10, true) stops at 9.
Value range(Value a, Value b, bool exclusive = false) { return Value::range(std::move(a), std::move(b), exclusive); }
}

TEST(RangeHelpers, RangesIncludeRanges)
{
    // An inner value that is not a range, as in the row with 5, is checked as a single element. An
    // exclusive outer 1...10 takes 1..9 but not 1..10, because the inclusive inner end 10 lies
    // past it.
    struct Case {
        Value outer, inner;
        bool included;
    } cases[] = {
        {range(1, 10), range(2, 5), true},       {range(1, 10), range(1, 10), true},
        {range(1, 10), range(0, 5), false},      {range(1, 10), range(5, 11), false},
        {range(1, 10), Value(5), true},          {range(1, 10, true), range(1, 9), true},
        {range(1, 10, true), range(1, 10, true), true}, {range(1, 10, true), range(1, 10), false},
        {range("a", "z"), range("b", "d"), true},
    };
    // The table has no labels, so both inspected values are streamed to name a failing row.
    for (const auto& c : cases)
        EXPECT_EQ(include_with_range(c.outer.asRange(), c.inner), c.included) << c.outer.inspect() << " " << c.inner.inspect();
}

TEST(RangeHelpers, OverlapsAndSums)
{
    // A shared endpoint counts as overlap, in either order: 1..5 and 5..10 both hold 5.
    EXPECT_TRUE(overlaps(range(1, 5).asRange(), range(5, 10).asRange()));
    EXPECT_TRUE(overlaps(range(5, 10).asRange(), range(1, 5).asRange()));
    // With an exclusive end, 1...5 stops at 4, so it no longer meets 5..10.
    EXPECT_FALSE(overlaps(range(1, 5, true).asRange(), range(5, 10).asRange()));

    // 1 + 2 + ... + 100 = 100 * 101 / 2 = 5050.
    EXPECT_EQ(range_sum(range(1, 100).asRange()), Value(5050));
    EXPECT_EQ(range_sum(range(1, 1, true).asRange()), Value(0));
    // An empty range such as 5..1 gives back the initial value. A non-empty range ignores it: 1..3
    // gives 6, not 16.
    EXPECT_EQ(range_sum(range(5, 1).asRange(), Value(10)), Value(10));
    EXPECT_EQ(range_sum(range(1, 3).asRange(), Value(10)), Value(6));
    // The block maps each element before adding: 2 + 4 + 6 + 8 = 20.
    EXPECT_EQ(sum(range(1, 4), Value(0), [](const Value& v) { return v + v; }), Value(20));
}

TEST(EnumerableHelpers, SumAddsFromTheFirstElement)
{
    // An empty list gives 0, or the initial value when one is passed. A non-empty list adds from
    // its first element, so {1, 2} with 10 gives 3, and texts concatenate.
    EXPECT_EQ(sum(list()), Value(0));
    EXPECT_EQ(sum(list(), Value(5)), Value(5));
    EXPECT_EQ(sum(list({1, 2}), Value(10)), Value(3));
    EXPECT_EQ(sum(list({"a", "b"})), Value("ab"));
    EXPECT_EQ(sum(list({Value()}), Value(4)), Value(4));
}

TEST(EnumerableHelpers, IndexingCountingAndExclusion)
{
    // The block receives each element and its zero-based index.
    Value joined = collect_with_index(list({"a", "b"}), [](const Value& v, int64_t i) { return Value(v.toText() + std::to_string(i)); });
    EXPECT_EQ(joined, list({"a0", "b1"}));

    Value records = list({dict({{sym("id"), 1}, {sym("n"), "x"}}), dict({{sym("id"), 2}}), dict({{sym("id"), 1}, {sym("n"), "z"}})});
    // Records sharing an id keep the last one, so id 1 maps to the third record itself, not a
    // copy, and only two entries remain.
    Value byId = index_by(records, [](const Value& r) { return r.asDictionary().get(sym("id")); });
    EXPECT_EQ(byId.asDictionary().size(), 2u);
    EXPECT_TRUE(byId.asDictionary().get(1).identical(records.asList()[2]));

    // `many` needs at least two elements, and nil elements count.
    EXPECT_FALSE(many(list()));
    EXPECT_FALSE(many(list({1})));
    EXPECT_TRUE(many(list({1, 2})));
    EXPECT_TRUE(many(list({Value(), Value()})));
    auto even = [](const Value& v) { return v.asInteger() % 2 == 0; };
    // With a predicate, only matching elements count: {1, 2, 3} has a single even.
    EXPECT_FALSE(many(list({1, 2, 3}), even));
    EXPECT_TRUE(many(list({2, 4}), even));
    // range(1, nil) has no end, so `many` must stop after the second element.
    EXPECT_TRUE(many(range(1, Value()))) << "an endless range is read no further than needed";

    // `exclude` is true exactly when the value is not a member.
    EXPECT_TRUE(exclude(list({1, 2}), Value(3)));
    EXPECT_FALSE(exclude(list({1, 2}), Value(2)));
}

TEST(EnumerableHelpers, ReverseEachOverAnyCollection)
{
    std::vector<Value> seen;
    // A range yields 3, 2, 1. A dictionary yields each pair as a two-element list of key and
    // value.
    reverse_each(range(1, 3), [&](const Value& v) { seen.push_back(v); });
    reverse_each(dict({{sym("k"), 1}}), [&](const Value& v) { seen.push_back(v); });
    EXPECT_EQ(seen, (std::vector<Value>{3, 2, 1, list({sym("k"), 1})}));
}
