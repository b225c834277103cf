/*
 * Checks the key-conversion helpers for dictionaries. These cover stringify and symbolize in
 * copying and in-place forms, key transforms with a block, the deep forms that walk into nested
 * values, and assert_valid_keys. Key order is compared through keysOf, so each expectation also
 * fixes the order in which converted pairs are stored.
 */
#include <gtest/gtest.h>

#include "lib/support/core_ext/HashKeys.h"
#include "runtime/ArgumentError.h"
#include "runtime/Dictionary.h"
#include "support/TestValues.h"

using namespace qw::support;
using namespace qw::support::test;

TEST(HashKeys, StringifyAndSymbolizeConvertWhatHasAForm)
{
    // Symbol, text, integer and nil keys all take a text form. Stringifying the keys keeps the
    // values and their order.
    Value h = dict({{sym("a"), 1}, {"b", 2}, {1, 3}, {Value(), 4}});
    auto s = stringify_keys(h.asDictionary());
    EXPECT_EQ(keysOf(*s), (std::vector<Value>{"a", "b", "1", ""}));
    EXPECT_EQ(s->get("a"), Value(1));

    Value t = dict({{"a", 1}, {2, 3}});
    t.asDictionary().setDefaultValue(Value(0));
    // Only text keys become symbols, so the integer 2 stays. The copy has a nil default although
    // the source's default is 0, and the source keeps its keys.
    auto y = symbolize_keys(t.asDictionary());
    EXPECT_EQ(keysOf(*y), (std::vector<Value>{sym("a"), Value(2)}));
    EXPECT_TRUE(y->defaultValue().isNil());
    EXPECT_EQ(keysOf(t), (std::vector<Value>{"a", Value(2)}));

    Value u = dict({{"a", 1}});
    // The bang form returns the very dictionary it changed.
    EXPECT_EQ(&symbolize_keys_bang(u.asDictionary()), &u.asDictionary());
    EXPECT_EQ(keysOf(u), (std::vector<Value>{sym("a")}));
}

TEST(HashKeys, InPlaceTransformMovesPairsOneByOne)
{
    Value h = dict({{sym("a"), 1}, {sym("b"), 2}});
    // Pairs move one at a time. :a becomes :b and overwrites the 2 stored there; that entry then
    // becomes :c. So 1 ends under :c and 2 is lost.
    transform_keys_bang(h.asDictionary(), [](const Value& k) { return k == sym("a") ? sym("b") : sym("c"); });
    EXPECT_EQ(h, dict({{sym("c"), 1}}));

    // When every key maps to :k, the last pair's value "y" is the one kept.
    auto same = transform_keys(dict({{1, "x"}, {2, "y"}}).asDictionary(), [](const Value&) { return sym("k"); });
    EXPECT_EQ(Value(same), dict({{sym("k"), "y"}}));

    int calls = 0;
    // On an empty dictionary the block is never called.
    auto empty = transform_keys(dict().asDictionary(), [&](const Value& k) { ++calls; return k; });
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(calls, 0);
}

TEST(HashKeys, DeepFormsEnterHashesAndHashesInLists)
{
    // The deep form enters nested dictionaries and dictionaries held directly in lists. A
    // dictionary inside a list inside a list keeps its text key "e".
    Value h = dict({{"a", dict({{"b", 1}})}, {"c", list({dict({{"d", 2}}), list({dict({{"e", 3}})})})}});
    Value expected = dict({{sym("a"), dict({{sym("b"), 1}})},
                           {sym("c"), list({dict({{sym("d"), 2}}), list({dict({{"e", 3}})})})}});
    EXPECT_EQ(Value(deep_symbolize_keys(h.asDictionary())), expected);

    Value inner = dict({{sym("x"), 1}});
    Value outer = dict({{sym("n"), inner}});
    // The in-place deep form swaps in a new nested dictionary. `outer` no longer holds `inner`,
    // and `inner` keeps its symbol key.
    deep_stringify_keys_bang(outer.asDictionary());
    EXPECT_EQ(outer, dict({{"n", dict({{"x", 1}})}}));
    EXPECT_FALSE(outer.asDictionary().get("n").identical(inner));
    EXPECT_EQ(inner, dict({{sym("x"), 1}}));
}

TEST(HashKeys, AssertValidKeysNamesTheFirstUnknownKey)
{
    Value h = dict({{sym("a"), 1}});
    // Allowed keys may be given as nested lists, which are read as one flat set. The call returns
    // the receiver. An empty dictionary passes even with no allowed keys.
    const Value flat[] = {sym("a"), sym("b")};
    const Value nested[] = {list({sym("a"), list({sym("b")})})};
    EXPECT_EQ(&assert_valid_keys(h.asDictionary(), flat), &h.asDictionary());
    EXPECT_EQ(&assert_valid_keys(h.asDictionary(), nested), &h.asDictionary());
    EXPECT_NO_THROW(assert_valid_keys(dict().asDictionary(), {}));

    // The message names the first unknown key in insertion order (c, not d). A text key "a" does
    // not match the symbol :a.
    struct Case {
        Value hash;
        const char* message;
    } cases[] = {
        {dict({{sym("a"), 1}, {sym("c"), 2}, {sym("d"), 3}}), "Unknown key: c"},
        {dict({{"a", 1}}), "Unknown key: a"},
    };
    const Value onlyA[] = {sym("a")};
    for (auto& c : cases) {
        try {
            assert_valid_keys(c.hash.asDictionary(), onlyA);
            // This line is reached only if the call did not throw.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const qw::runtime::ArgumentError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}
