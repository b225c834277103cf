/*
 * Checks the indifferent-access dictionary. Symbol and text keys reach one entry stored under
 * text, and missing-key defaults receive that text. The tests also cover conversion of stored
 * dictionaries and lists, merge, update and replace, conversion back to plain dictionaries, and
 * building from pairs. The H functions take a Dictionary and act on it as indifferent.
 * `indifferent` turns a plain dictionary value into a new indifferent one.
 */
#include <gtest/gtest.h>

#include "lib/support/core_ext/HashWithIndifferentAccess.h"
#include "runtime/Dictionary.h"
#include "runtime/KeyError.h"
#include "support/TestValues.h"

using namespace qw::support;
using namespace qw::support::test;
using H = HashWithIndifferentAccess;

namespace {

std::shared_ptr<Dictionary> indifferent(Value plain)
{
    return with_indifferent_access(plain.asDictionary());
}

} // namespace

TEST(HashWithIndifferentAccess, SymbolAndTextReachOneEntry)
{
    // The symbol :a is stored as the text "a", while the integer key 1 stays an integer, so the
    // text "1" does not find it.
    auto h = indifferent(dict({{sym("a"), 1}, {1, "one"}}));
    EXPECT_EQ(H::get(*h, sym("a")), Value(1));
    EXPECT_EQ(H::get(*h, "a"), Value(1));
    EXPECT_EQ(keysOf(*h), (std::vector<Value>{"a", Value(1)}));
    EXPECT_TRUE(H::has_key(*h, sym("a")));
    EXPECT_FALSE(H::has_key(*h, "1"));
    EXPECT_EQ(H::fetch(*h, sym("a")), Value(1));
    // With a default, fetch returns it for a missing key. Without one it throws KeyError.
    EXPECT_EQ(H::fetch(*h, sym("zz"), Value(0)), Value(0));
    EXPECT_THROW(H::fetch(*h, sym("zz")), qw::runtime::KeyError);
    const Value keys[] = {sym("a"), "a", sym("missing")};
    // values_at gives one result per requested key, in order, with nil for a missing key.
    EXPECT_EQ(H::values_at(*h, keys), (std::vector<Value>{1, 1, Value()}));
    EXPECT_EQ(H::delete_key(*h, sym("a")), Value(1));
    EXPECT_FALSE(h->contains("a"));
    EXPECT_TRUE(qw::runtime::Runtime::instance().constant("HashWithIndifferentAccess").has_value());
}

TEST(HashWithIndifferentAccess, MissingKeysAskTheDefaultWithTheirText)
{
    // A missing key reads nil with no default, then the default value once one is set, then the
    // default block's result.
    auto h = H::make();
    EXPECT_TRUE(H::get(*h, sym("x")).isNil());
    h->setDefaultValue(Value(0));
    EXPECT_EQ(H::get(*h, sym("x")), Value(0));
    Value seen;
    // The block reads the key from its second argument, and the test expects the text "x" there
    // although a symbol was asked for.
    h->setDefaultBlock(Value::block([&](qw::runtime::Args a) { seen = a[1]; return Value(7); }));
    EXPECT_EQ(H::get(*h, sym("x")), Value(7));
    EXPECT_EQ(seen, Value("x"));

    // The copy has no block and the default value 7. `seen` going back to nil shows that dup
    // called the block with a nil key and kept the result as a plain default.
    auto copy = H::dup(*h);
    EXPECT_TRUE(copy->defaultBlock().isNil());
    EXPECT_EQ(copy->defaultValue(), Value(7));
    EXPECT_TRUE(seen.isNil());
}

TEST(HashWithIndifferentAccess, StoredHashesAndListsBecomeIndifferent)
{
    auto h = H::make();
    // A stored dictionary is converted at every level, so :b and :c can then be read through
    // indifferent lookups.
    H::store(*h, sym("a"), dict({{sym("b"), dict({{sym("c"), 1}})}}));
    Value a = H::get(*h, "a");
    ASSERT_TRUE(H::is(a));
    EXPECT_EQ(H::get(H::get(a.asDictionary(), sym("b")).asDictionary(), sym("c")), Value(1));

    auto same = H::make();
    // A dictionary that is already indifferent is stored as the same object.
    H::store(*h, "s", Value(same));
    EXPECT_TRUE(H::get(*h, "s").identical(Value(same)));

    Value items = list({dict({{sym("x"), 1}})});
    // The elements of a stored list are converted inside the caller's own list.
    H::store(*h, "l", items);
    EXPECT_TRUE(H::is(items.asList()[0])) << "the caller's own list is converted";
}

TEST(HashWithIndifferentAccess, MergesUpdatesAndReplaces)
{
    auto h = indifferent(dict({{sym("a"), 1}}));
    // merge returns a new indifferent dictionary and leaves the receiver at one pair.
    auto merged = H::merge(*h, dict({{sym("b"), 2}}).asDictionary());
    EXPECT_TRUE(H::is(*merged));
    EXPECT_EQ(keysOf(*merged), (std::vector<Value>{"a", "b"}));
    EXPECT_EQ(h->size(), 1u);

    int calls = 0;
    // The block runs only for :a, which is on both sides: 1 + 5 gives 6. :n is added without a
    // call.
    H::update(*h, dict({{sym("a"), 5}, {sym("n"), 1}}).asDictionary(),
              [&](const Value&, const Value& old, const Value& given) { ++calls; return old + given; });
    EXPECT_EQ(H::get(*h, sym("a")), Value(6));
    EXPECT_EQ(calls, 1);

    // reverse_merge keeps the receiver's 6 and takes only the missing "c".
    auto r = H::reverse_merge(*h, dict({{sym("a"), 9}, {sym("c"), 3}}).asDictionary());
    EXPECT_EQ(H::get(*r, "a"), Value(6));
    EXPECT_EQ(H::get(*r, "c"), Value(3));
    H::reverse_merge_bang(*h, dict({{sym("c"), 3}}).asDictionary());
    EXPECT_EQ(H::get(*h, sym("c")), Value(3));

    // replace drops every earlier key.
    H::replace(*h, dict({{sym("x"), 1}}).asDictionary());
    EXPECT_EQ(keysOf(*h), (std::vector<Value>{"x"}));

    auto both = H::make();
    // :k and "k" are one key here, so the later pair's 2 wins.
    H::update(*both, dict({{sym("k"), 1}, {"k", 2}}).asDictionary());
    EXPECT_EQ(H::get(*both, "k"), Value(2));
}

TEST(HashWithIndifferentAccess, ConversionsToPlainHashes)
{
    auto h = indifferent(dict({{sym("a"), dict({{sym("b"), 1}})}}));
    // Only the top level becomes plain; the nested value under "a" stays indifferent.
    auto plain = H::to_hash(*h);
    EXPECT_FALSE(H::is(*plain));
    EXPECT_EQ(keysOf(*plain), (std::vector<Value>{"a"}));
    EXPECT_TRUE(H::is(plain->get("a")));
    // The copying forms return new dictionaries, while the bang form and
    // nested_under_indifferent_access return the receiver. with_indifferent_access returns a new
    // dictionary even for one that is already indifferent.
    EXPECT_EQ(keysOf(*H::symbolize_keys(*h)), (std::vector<Value>{sym("a")}));
    EXPECT_EQ(&H::stringify_keys_bang(*h), h.get());
    EXPECT_NE(H::stringify_keys(*h).get(), h.get());
    EXPECT_EQ(nested_under_indifferent_access(*h).get(), h.get());
    EXPECT_NE(with_indifferent_access(*h).get(), h.get());

    Value withDefault = dict({{sym("a"), 1}});
    withDefault.asDictionary().setDefaultValue(Value(4));
    // A default value is carried into the converted dictionary. A default block is neither carried
    // nor turned into a value.
    EXPECT_EQ(with_indifferent_access(withDefault.asDictionary())->defaultValue(), Value(4));
    Value withBlock = dict();
    withBlock.asDictionary().setDefaultBlock(Value::block([](qw::runtime::Args) { return Value(1); }));
    auto converted = with_indifferent_access(withBlock.asDictionary());
    EXPECT_TRUE(converted->defaultValue().isNil());
    EXPECT_TRUE(converted->defaultBlock().isNil());
}

TEST(HashWithIndifferentAccess, ClassLevelBracketsTakeEveryPairForm)
{
    // Pairs can come as one dictionary, as one list of two-element lists, or as keys and values in
    // turn.
    const Value fromHash[] = {dict({{sym("a"), 1}})};
    const Value fromPairs[] = {list({list({sym("a"), 1})})};
    const Value inTurn[] = {sym("a"), 1};
    for (auto arguments : {qw::runtime::Args(fromHash), qw::runtime::Args(fromPairs), qw::runtime::Args(inTurn)}) {
        auto h = H::from_pairs(arguments);
        EXPECT_EQ(keysOf(*h), (std::vector<Value>{"a"}));
    }
}
