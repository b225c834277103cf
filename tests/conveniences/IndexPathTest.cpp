/*
 * Checks the NSIndexPath and NSSet classes as reached by name through the runtime after
 * registerLibrary: position lookup, iteration and their errors for index paths, and the dropping
 * of duplicates for sets.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lib/conveniences/Registration.h"
#include "platform/foundation/IndexPath.h"
#include "runtime/ArgumentError.h"
#include "runtime/IndexError.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

using qw::runtime::Symbol;
using qw::runtime::Value;

namespace {

Value indexPath(std::initializer_list<Value> indexes)
{
    // Builds the path through the class method with a runtime list, so the same argument checks
    // apply as for runtime callers.
    return qw::runtime::Runtime::instance().classNamed("NSIndexPath").self().send(Symbol("indexPathWithIndexes:"),
                                                                                  {Value::list(indexes)});
}

} // namespace

TEST(IndexPath, PositionsIterationAndErrors)
{
    qw::conveniences::registerLibrary();
    Value path = indexPath({2, 5});
    EXPECT_EQ(path.send(Symbol("length")), Value(2));
    EXPECT_EQ(path.send(Symbol("[]"), {0}), Value(2));
    EXPECT_EQ(path.send(Symbol("[]"), {1}), Value(5));
    EXPECT_EQ(path.send(Symbol("indexAtPosition:"), {1}), Value(5));
    EXPECT_EQ(path.send(Symbol("to_a")), Value::list({2, 5}));
    std::vector<Value> seen;
    Value answer = path.send(Symbol("each"), {}, Value::block([&seen](qw::runtime::Args a) {
        seen.push_back(a[0]);
        return Value();
    }));
    // each yields every index in order and answers the path itself.
    EXPECT_TRUE(answer.identical(path));
    EXPECT_EQ(seen, (std::vector<Value> {2, 5}));

    // Positions must be integers: text, float and nil raise ArgumentError, while integers out of
    // range, such as 2 past the end or a negative -1, raise IndexError.
    for (Value position : {Value("0"), Value(0.0), Value()})
        EXPECT_THROW(path.send(Symbol("[]"), {position}), qw::runtime::ArgumentError) << position.inspect();
    for (Value position : {Value(2), Value(-1)})
        EXPECT_THROW(path.send(Symbol("[]"), {position}), qw::runtime::IndexError) << position.inspect();
    // Index paths refuse negative or non-integer indexes when they are made.
    EXPECT_THROW(indexPath({1, -2}), qw::runtime::ArgumentError);
    EXPECT_THROW(indexPath({1, "2"}), qw::runtime::ArgumentError);

    Value empty = indexPath({});
    int calls = 0;
    empty.send(Symbol("each"), {}, Value::block([&calls](qw::runtime::Args) { ++calls; return Value(); }));
    EXPECT_EQ(calls, 0);
    // indexPathWithIndex: builds a one-index path equal to one made in C++.
    EXPECT_EQ(qw::runtime::Runtime::instance().classNamed("NSIndexPath").self().send(Symbol("indexPathWithIndex:"), {7}),
              Value(qw::platform::IndexPath::make({7})));
}

TEST(IndexPath, SetsKeepEqualElementsOnceInFirstSeenOrder)
{
    qw::conveniences::registerLibrary();
    // 1 and "a" repeat and are kept once, but 1.0 counts as distinct from 1, so six items give
    // four.
    Value set = qw::runtime::Runtime::instance().classNamed("NSSet").self().send(
        Symbol("setWithArray:"), {Value::list({1, "a", 1, Value::symbol("b"), "a", 1.0})});
    EXPECT_EQ(set.send(Symbol("count")), Value(4));
    EXPECT_EQ(set.send(Symbol("allObjects")), Value::list({1, "a", Value::symbol("b"), 1.0}));
    EXPECT_EQ(set.send(Symbol("containsObject:"), {"a"}), Value(true));
    EXPECT_EQ(set.send(Symbol("containsObject:"), {2}), Value(false));
}
