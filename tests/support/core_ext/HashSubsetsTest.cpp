/*
 * Checks the subset and merge helpers on dictionaries: slice, extract, except, reverse merge, deep
 * merge and deep delete. Copying forms are expected to leave the receiver untouched. Bang forms
 * change the receiver and either return it or return the pairs they took out. Indifferent-access
 * dictionaries are used where a helper must keep their kind or compare keys exactly as given.
 */
#include <gtest/gtest.h>

#include "lib/support/core_ext/HashSubsets.h"
#include "lib/support/core_ext/HashWithIndifferentAccess.h"
#include "runtime/Dictionary.h"
#include "support/TestValues.h"

using namespace qw::support;
using namespace qw::support::test;

namespace {
// Turns a brace list into the vector of keys that the helpers take.
std::vector<Value> args(std::initializer_list<Value> values) { return values; }
}

TEST(HashSubsets, SliceKeepsGivenKeysInArgumentOrderWithoutDefault)
{
    Value h = dict({{sym("a"), 1}, {sym("b"), 2}, {sym("c"), 3}});
    h.asDictionary().setDefaultValue(Value(0));
    // The result follows argument order (c, then a). The missing :x is skipped, the repeated :a
    // appears once, and the default 0 is not carried over, so :x reads nil.
    auto s = slice(h.asDictionary(), args({sym("c"), sym("a"), sym("x"), sym("a")}));
    EXPECT_EQ(keysOf(*s), (std::vector<Value>{sym("c"), sym("a")}));
    EXPECT_TRUE(s->get(sym("x")).isNil());

    auto indifferent = HashWithIndifferentAccess::make();
    HashWithIndifferentAccess::store(*indifferent, "a", 1);
    // A slice of an indifferent dictionary stays indifferent and keeps the stored text key "a",
    // though it was asked for with a symbol.
    auto si = slice(*indifferent, args({sym("a")}));
    EXPECT_TRUE(HashWithIndifferentAccess::is(*si));
    EXPECT_EQ(keysOf(*si), (std::vector<Value>{"a"}));
}

TEST(HashSubsets, SliceBangAndExtractBangSplitTheReceiver)
{
    Value h = dict({{sym("a"), 1}, {sym("b"), 2}});
    h.asDictionary().setDefaultValue(Value(0));
    // slice_bang keeps the given keys in the receiver and returns the rest. The receiver's default
    // 0 is gone afterwards, so :zz reads nil.
    EXPECT_EQ(Value(slice_bang(h.asDictionary(), args({sym("a")}))), dict({{sym("b"), 2}}));
    EXPECT_EQ(h, dict({{sym("a"), 1}}));
    EXPECT_TRUE(h.asDictionary().get(sym("zz")).isNil());

    Value e = dict({{sym("a"), 1}, {sym("b"), 2}});
    // extract_bang returns and removes only the given keys that are present; :x is ignored.
    EXPECT_EQ(Value(extract_bang(e.asDictionary(), args({sym("a"), sym("x")}))), dict({{sym("a"), 1}}));
    EXPECT_EQ(e, dict({{sym("b"), 2}}));
}

TEST(HashSubsets, ExceptCopiesAndExceptBangChangesTheReceiver)
{
    Value h = dict({{sym("a"), 1}, {sym("b"), 2}, {1, 3}});
    h.asDictionary().setDefaultValue(Value(9));
    // Value(1.0) removes the integer key 1, while the missing key is ignored. The copy keeps the
    // default 9, and the receiver still has all three pairs.
    auto copy = except(h.asDictionary(), args({sym("a"), sym("missing"), Value(1.0)}));
    EXPECT_EQ(Value(copy), dict({{sym("b"), 2}}));
    EXPECT_EQ(copy->get(sym("nothing")), Value(9));
    EXPECT_EQ(h.asDictionary().size(), 3u);

    auto indifferent = HashWithIndifferentAccess::make();
    HashWithIndifferentAccess::store(*indifferent, "a", 1);
    // A symbol :a does not remove the text key "a" that the indifferent dictionary stored.
    EXPECT_EQ(except(*indifferent, args({sym("a")}))->size(), 1u) << "keys are compared as given";

    EXPECT_EQ(&except_bang(h.asDictionary(), args({sym("a")})), &h.asDictionary());
    EXPECT_EQ(h, dict({{sym("b"), 2}, {1, 3}}));
}

TEST(HashSubsets, ReverseMergeKeepsTheReceiversValues)
{
    Value c = dict({{sym("c"), 1}});
    Value a = dict({{sym("a"), 2}});
    // The other dictionary's keys come first in the copy: a, then c.
    EXPECT_EQ(keysOf(*reverse_merge(c.asDictionary(), a.asDictionary())), (std::vector<Value>{sym("a"), sym("c")}));
    Value one = dict({{sym("a"), 1}});
    Value other = dict({{sym("a"), 2}, {sym("b"), 3}});
    // On a shared key the receiver's value wins: :a stays 1.
    EXPECT_EQ(Value(reverse_merge(one.asDictionary(), other.asDictionary())), dict({{sym("a"), 1}, {sym("b"), 3}}));

    // The bang form keeps the receiver's order and appends the new key after it.
    reverse_merge_bang(c.asDictionary(), a.asDictionary());
    EXPECT_EQ(keysOf(c), (std::vector<Value>{sym("c"), sym("a")}));
}

TEST(HashSubsets, DeepMergeMergesNestedCopiesAndConsultsTheBlockForTrueValues)
{
    Value inner = dict({{sym("b"), 1}, {sym("c"), 2}});
    Value h = dict({{sym("a"), inner}});
    Value other = dict({{sym("a"), dict({{sym("c"), 3}, {sym("d"), 4}})}});
    // Nested dictionaries are merged key by key, with the other side winning :c. The receiver's
    // nested `inner` is left as it was.
    EXPECT_EQ(Value(deep_merge(h.asDictionary(), other.asDictionary())),
              dict({{sym("a"), dict({{sym("b"), 1}, {sym("c"), 3}, {sym("d"), 4}})}}));
    EXPECT_EQ(inner, dict({{sym("b"), 1}, {sym("c"), 2}}));

    int calls = 0;
    // The block runs only for a key present on both sides: 1 + 2 gives 3. With nil on the receiver
    // side, the other value 2 is taken without a call, so `calls` stays 1.
    DeepMergeBlock add = [&](const Value&, const Value& a, const Value& b) { ++calls; return a + b; };
    Value two = dict({{sym("x"), 2}});
    EXPECT_EQ(Value(deep_merge(dict({{sym("x"), 1}}).asDictionary(), two.asDictionary(), add)), dict({{sym("x"), 3}}));
    EXPECT_EQ(Value(deep_merge(dict({{sym("x"), Value()}}).asDictionary(), two.asDictionary(), add)), dict({{sym("x"), 2}}));
    EXPECT_EQ(calls, 1);
    Value five = dict({{sym("x"), 5}});
    // When only one side is a dictionary, the other side's value replaces it whole.
    EXPECT_EQ(Value(deep_merge(dict({{sym("x"), dict({{sym("y"), 1}})}}).asDictionary(), five.asDictionary())),
              dict({{sym("x"), 5}}));
}

TEST(HashSubsets, DeepDeleteIfDropsPairsAtEveryDepth)
{
    Value h = dict({{sym("a"), Value()},
                    {sym("b"), dict({{sym("c"), Value()}, {sym("d"), 1}})},
                    {sym("e"), list({dict({{sym("f"), Value()}}), 2})}});
    // The deep copy lets the test show that the receiver is left unchanged.
    Value before = h.deepCopy();
    // Pairs are dropped inside nested dictionaries and inside dictionaries held in lists. The
    // emptied dictionary in the list stays as an empty dictionary.
    auto result = deep_delete_if(h.asDictionary(), [](const Value&, const Value& v) { return v.isNil(); });
    EXPECT_EQ(Value(result), dict({{sym("b"), dict({{sym("d"), 1}})}, {sym("e"), list({dict(), 2})}}));
    EXPECT_EQ(h, before);
}
