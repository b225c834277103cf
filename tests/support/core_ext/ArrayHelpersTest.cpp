/*
 * Calls the array helper functions directly on runtime lists, without message sends. The cases
 * cover options extraction, formatted text, sentences, positional slices, grouping and splitting,
 * wrapping, prepend and append, reverse iteration and searching lists of hashes. numbers() builds
 * the integer lists for the grouping cases. One case defines a runtime class whose `id` reads an
 * instance variable, to feed the db format.
 */
#include <gtest/gtest.h>

#include "lib/support/core_ext/ArrayHelpers.h"
#include "lib/support/core_ext/HashWithIndifferentAccess.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Dictionary.h"
#include "runtime/NoMethodError.h"
#include "runtime/ZeroDivisionError.h"
#include "support/TestValues.h"

using namespace qw::support;
using namespace qw::support::test;

namespace {

// Both ends are included: numbers(1, 3) is 1, 2, 3.
Value numbers(int from, int to)
{
    auto l = std::make_shared<List>();
    for (int i = from; i <= to; ++i)
        l->push(i);
    return Value(l);
}

} // namespace

TEST(ArrayHelpers, ExtractOptionsTakesATrailingHashOfAnyClass)
{
    auto options = HashWithIndifferentAccess::make();
    Value l = list({1, Value(options)});
    // A trailing HashWithIndifferentAccess counts as options. It is returned as the same object
    // and removed from the list.
    EXPECT_EQ(extract_options_bang(l.asList()).get(), options.get());
    EXPECT_EQ(l, list({1}));
    Value nested = list({1, list({2})});
    // When the last element is not a hash, a new empty hash comes back and the list keeps both
    // elements.
    EXPECT_TRUE(extract_options_bang(nested.asList())->empty());
    EXPECT_EQ(nested.asList().size(), 2u);
    EXPECT_TRUE(extract_options_bang(list().asList())->empty());
}

TEST(ArrayHelpers, FormattedTextAndDbIds)
{
    EXPECT_EQ(to_formatted_s(list().asList(), "db"), "null");
    auto& record = qw::runtime::Runtime::instance().defineClass("IdProbe");
    // The db format sends id to each element, so this class supplies an id that reads @id.
    record.define("id", [](const qw::runtime::Call& call) { return call.self.asObject().instanceVariable("@id"); });
    auto withId = [&](int id) {
        Value r = record.newInstance();
        r.asObject().setInstanceVariable("@id", Value(id));
        return r;
    };
    // Ids are joined with commas and no spaces.
    EXPECT_EQ(to_formatted_s(list({withId(3), withId(7)}).asList(), "db"), "3,7");
    Value plain = list({1, 2});
    EXPECT_EQ(to_formatted_s(plain.asList()), plain.toText());
    // An unknown format name falls back to the plain list text.
    EXPECT_EQ(to_formatted_s(plain.asList(), "phone"), plain.toText());
}

TEST(ArrayHelpers, SentencesWithDefaultAndGivenConnectors)
{
    EXPECT_EQ(to_sentence(list().asList()), "");
    EXPECT_EQ(to_sentence(list({"a"}).asList()), "a");
    EXPECT_EQ(to_sentence(list({"a", "b"}).asList()), "a and b");
    // Three or more items use ", " between words and ", and " before the last one.
    EXPECT_EQ(to_sentence(list({"a", "b", "c"}).asList()), "a, b, and c");
    Value options = dict({{sym("words_connector"), " or "}, {sym("last_word_connector"), " or at least "}});
    EXPECT_EQ(to_sentence(list({"a", "b", "c"}).asList(), options.asDictionary()), "a or b or at least c");
    Value nilConnector = dict({{sym("two_words_connector"), Value()}});
    // A nil connector joins with nothing, giving ab.
    EXPECT_EQ(to_sentence(list({"a", "b"}).asList(), nilConnector.asDictionary()), "ab");
    Value locale = dict({{sym("locale"), "de"}});
    // A locale option raises ArgumentError rather than being ignored.
    EXPECT_THROW(to_sentence(list({"a"}).asList(), locale.asDictionary()), qw::runtime::ArgumentError);
}

TEST(ArrayHelpers, PositionalAccess)
{
    Value abcd = list({"a", "b", "c", "d"});
    const List& l = abcd.asList();
    EXPECT_EQ(from(l, 0), abcd);
    EXPECT_EQ(from(l, 2), list({"c", "d"}));
    EXPECT_EQ(from(l, 10), list());
    // A negative start counts from the end: -2 among four items starts at c.
    EXPECT_EQ(from(l, -2), list({"c", "d"}));
    // to includes its end index, so to(0) is the first item.
    EXPECT_EQ(to(l, 0), list({"a"}));
    EXPECT_EQ(to(l, 2), list({"a", "b", "c"}));
    EXPECT_EQ(to(l, 10), abcd);
    // to(-1) yields an empty list, while to(-2) raises.
    EXPECT_EQ(to(l, -1), list());
    EXPECT_THROW(to(l, -2), qw::runtime::ArgumentError);
    EXPECT_TRUE(second(list({"a"}).asList()).isNil());
    EXPECT_EQ(second(l), Value("b"));
}

TEST(ArrayHelpers, GroupsAndSplits)
{
    Value n = Value();
    // Ten items in groups of three leave one over, so the last group is padded with two nils.
    EXPECT_EQ(in_groups_of(numbers(1, 10).asList(), 3),
              list({list({1, 2, 3}), list({4, 5, 6}), list({7, 8, 9}), list({10, n, n})}));
    // false turns padding off, so the last group is short.
    EXPECT_EQ(in_groups_of(numbers(1, 10).asList(), 3, Value(false)),
              list({list({1, 2, 3}), list({4, 5, 6}), list({7, 8, 9}), list({10})}));
    EXPECT_EQ(in_groups_of(numbers(1, 6).asList(), 3), list({list({1, 2, 3}), list({4, 5, 6})}));
    // A size of 0 raises ZeroDivisionError when padding and ArgumentError when not.
    EXPECT_THROW(in_groups_of(numbers(1, 6).asList(), 0), qw::runtime::ZeroDivisionError);
    EXPECT_THROW(in_groups_of(numbers(1, 6).asList(), 0, Value(false)), qw::runtime::ArgumentError);

    // Seven items in three groups: 7 / 3 is 2 remainder 1. The first group gets three items; the
    // other two get two items plus a nil pad.
    EXPECT_EQ(in_groups(numbers(1, 7).asList(), 3), list({list({1, 2, 3}), list({4, 5, n}), list({6, 7, n})}));
    EXPECT_EQ(in_groups(numbers(1, 7).asList(), 3, Value(false)), list({list({1, 2, 3}), list({4, 5}), list({6, 7})}));
    // An empty list still yields the requested number of empty groups.
    EXPECT_EQ(in_groups(list().asList(), 3), list({list(), list(), list()}));
    EXPECT_THROW(in_groups(list().asList(), 0), qw::runtime::ZeroDivisionError);

    // The separator value itself is dropped.
    EXPECT_EQ(split(numbers(1, 5).asList(), 3), list({list({1, 2}), list({4, 5})}));
    // A separator at the end leaves an empty last group.
    EXPECT_EQ(split(numbers(1, 3).asList(), 3), list({list({1, 2}), list()}));
    // With a predicate, each element for which it is true splits the list, here 3, 6 and 9.
    EXPECT_EQ(split(numbers(1, 10).asList(), Value(), [](const Value& v) { return v.asInteger() % 3 == 0; }),
              list({list({1, 2}), list({4, 5}), list({7, 8}), list({10})}));
    // With no separator given, nil is the separator.
    EXPECT_EQ(split(list({1, n, 2}).asList()), list({list({1}), list({2})}));
}

TEST(ArrayHelpers, WrapPrependAppendAndReverseEach)
{
    EXPECT_EQ(wrap(Value()), list());
    Value l = list({1, 2});
    // A list is returned as the same object, not copied.
    EXPECT_TRUE(wrap(l).identical(l));
    EXPECT_EQ(wrap(Value(1)), list({1}));

    const Value front[] = {0};
    // prepend returns the list it changed.
    EXPECT_EQ(&prepend(l.asList(), front), &l.asList());
    append(l.asList(), 3);
    EXPECT_EQ(l, list({0, 1, 2, 3}));

    std::vector<Value> seen;
    reverse_each(l.asList(), [&](const Value& v) { seen.push_back(v); });
    EXPECT_EQ(seen, (std::vector<Value>{3, 2, 1, 0}));

    seen.clear();
    // The callback empties the list on its first call, yet three more steps run and see nil. The
    // number of steps is fixed by the starting size.
    reverse_each(l.asList(), [&](const Value& v) {
        seen.push_back(v);
        l.asList().items().clear();
    });
    EXPECT_EQ(seen, (std::vector<Value>{3, Value(), Value(), Value()}));
}

TEST(ArrayHelpers, HashKeyAndValueSearch)
{
    Value hashes = list({dict({{sym("a"), 1}}), dict({{sym("b"), 2}})});
    EXPECT_TRUE(has_hash_key(hashes.asList(), sym("b")));
    EXPECT_FALSE(has_hash_key(hashes.asList(), sym("c")));
    EXPECT_TRUE(has_hash_value(hashes.asList(), Value(2)));
    EXPECT_FALSE(has_hash_value(hashes.asList(), Value(3)));
    // A non-hash element raises NoMethodError instead of being skipped.
    EXPECT_THROW(has_hash_key(list({1}).asList(), sym("a")), qw::runtime::NoMethodError);
}
