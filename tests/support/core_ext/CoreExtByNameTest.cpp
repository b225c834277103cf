/*
 * Tests, by message name, the core extensions that the support library adds to lists, hashes,
 * texts, nil and plain objects. The extensions covered are readers such as first and length, try
 * and try!, blank?, present? and presence, deep_dup, acts_like? and in?, hash subsets, merges and
 * key transforms, and HashWithIndifferentAccess. Answers are compared with EXPECT_EQ. identical is
 * used instead where an operation must answer its own receiver, or a fresh object, and not just an
 * equal one. Errors are checked by type, or by message through messageOf.
 */
#include <gtest/gtest.h>

#include "lib/support/Registration.h"
#include "lib/support/core_ext/HashWithIndifferentAccess.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Time.h"
#include "runtime/KeyError.h"
#include "runtime/NoMethodError.h"
#include "runtime/TypeError.h"
#include "support/TestValues.h"

using namespace qw::support::test;
using qw::runtime::Args;
using qw::runtime::Call;
using qw::runtime::Runtime;
using qw::runtime::Time;

namespace {

// Everything here is called by name, in a program that registers the support library only.
class CoreExtByName : public ::testing::Test {
protected:
    // Registers the support library once for the suite; no other library is registered.
    static void SetUpTestSuite() { qw::support::registerLibrary(); }

    // Wraps a C++ callable as a block Value; the callable receives the block's arguments as Args.
    static Value block(std::function<Value(Args)> fn) { return Value::block(std::move(fn)); }
    static Value indifferent(Value plain) { return plain.send("with_indifferent_access"); }
    // An object of a class with one public and one private operation.
    static Value probe()
    {
        // The static is initialised from a lambda, so ByNameProbe is defined on the first call
        // only; later calls just make new instances.
        static qw::runtime::Class& c = []() -> qw::runtime::Class& {
            auto& k = Runtime::instance().defineClass("ByNameProbe");
            k.define("shout", [](const Call&) { return Value("HI"); });
            // secret is private, so try treats it as missing and try! raises, while the public
            // shout is found.
            k.define("secret", [](const Call&) { return Value(1); }, qw::runtime::Visibility::Private);
            return k;
        }();
        return c.newInstance();
    }
};

} // namespace

TEST_F(CoreExtByName, ListsHashesAndTextsAnswerTheReadersTheLibraryAsksFor)
{
    const Value l = list({1, 2, 3});
    EXPECT_EQ(l.send("length"), Value(3));
    EXPECT_EQ(l.send("size"), Value(3));
    EXPECT_EQ(l.send("first"), Value(1));
    // first with a count answers a list, and last with 5 on three elements answers the whole list.
    EXPECT_EQ(l.send("first", {2}), list({1, 2}));
    EXPECT_EQ(l.send("last", {5}), l);
    // first on an empty list gives nil.
    EXPECT_EQ(list().send("first"), Value());
    EXPECT_EQ(l.send("empty?"), Value(false));
    EXPECT_EQ(list().send("empty?"), Value(true));
    // include? with 2.0 finds the integer 2, so the comparison is numeric.
    EXPECT_EQ(l.send("include?", {2.0}), Value(true));
    // A negative count raises ArgumentError.
    EXPECT_THROW(l.send("first", {-1}), qw::runtime::ArgumentError);

    const Value h = dict({{sym("a"), 1}});
    EXPECT_EQ(h.send("length"), Value(1));
    EXPECT_EQ(h.send("[]", {sym("a")}), Value(1));
    EXPECT_EQ(h.send("key?", {sym("a")}), Value(true));
    // const on the Value does not stop []= from changing the hash it refers to; keys then lists a
    // and b in insertion order.
    EXPECT_EQ(h.send("[]=", {sym("b"), 2}), Value(2));
    EXPECT_EQ(h.send("keys"), list({sym("a"), sym("b")}));
    EXPECT_EQ(h.send("delete", {sym("a")}), Value(1));
    EXPECT_EQ(h.send("values"), list({2}));
    EXPECT_EQ(dict().send("empty?"), Value(true));
    EXPECT_EQ(Value("").send("empty?"), Value(true));
}

TEST_F(CoreExtByName, NilSafeCalls)
{
    bool ran = false;
    // The block records whether it ran. On nil, try and try! answer nil without calling the block
    // or the named operation.
    Value noting = block([&](Args) { ran = true; return Value(1); });
    EXPECT_EQ(Value().send("try", {sym("length")}), Value());
    EXPECT_EQ(Value().send("try", {}, noting), Value());
    EXPECT_EQ(Value().send("try!", {sym("length")}), Value());
    EXPECT_EQ(Value().send("try!"), Value());
    EXPECT_FALSE(ran);

    // With no name, try passes the receiver to the block, so 5 gives 6.
    EXPECT_EQ(Value(5).send("try", {}, block([](Args a) { return a[0] + Value(1); })), Value(6));
    EXPECT_EQ(list({1, 2}).send("try", {sym("length")}), Value(2));
    // The name may be a text as well as a symbol.
    EXPECT_EQ(list({1, 2}).send("try", {"first"}), Value(1));
    // try answers nil for an operation the receiver lacks, while try! raises NoMethodError.
    EXPECT_EQ(Value("abc").send("try", {sym("no_such_operation")}), Value());
    EXPECT_THROW(Value("abc").send("try!", {sym("no_such_operation")}), qw::runtime::NoMethodError);
    EXPECT_EQ(probe().send("try", {sym("shout")}), Value("HI"));
    EXPECT_EQ(probe().send("try", {sym("secret")}), Value());
    EXPECT_THROW(probe().send("try!", {sym("secret")}), qw::runtime::NoMethodError);
    // A non-nil receiver given neither a name nor a block makes try raise TypeError and try! raise
    // ArgumentError.
    EXPECT_THROW(Value(1).send("try"), qw::runtime::TypeError);
    EXPECT_EQ(messageOf<qw::runtime::ArgumentError>([] { Value(1).send("try!"); }), "no method name given");
    // A block given with a name goes to the operation.
    Value keys_up = block([](Args a) { return Value(a[0].toText() + "!"); });
    // transform_keys receives the block, so :a becomes the text "a!".
    EXPECT_EQ(dict({{sym("a"), 1}}).send("try", {sym("transform_keys")}, keys_up), dict({{Value("a!"), 1}}));
}

TEST_F(CoreExtByName, EmptinessCopiesDuckTypesAndInclusion)
{
    struct Case {
        Value value;
        bool blank;
    };
    // Blank here means empty or whitespace-only text, an empty list or hash, false, and nil. 0,
    // 1.5, true, " a ", a one-element list and a plain object are not blank.
    const Case cases[] = {
        {Value(""), true},  {Value(" \t\n"), true}, {Value(" a "), false}, {Value(0), false},
        {list(), true},     {dict(), true},         {probe(), false},     {Value(false), true},
        {Value(), true},    {Value(true), false},   {list({1}), false},   {Value(1.5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.inspect());
        EXPECT_EQ(c.value.send("blank?"), Value(c.blank));
        EXPECT_EQ(c.value.send("present?"), Value(!c.blank));
        // presence must answer the very receiver when it is present, so the check uses identical
        // rather than equality.
        EXPECT_TRUE(c.value.send("presence").identical(c.blank ? Value() : c.value));
    }

    const Value inner = dict({{sym("b"), "x"}});
    const Value original = dict({{sym("a"), list({1, inner})}});
    // deep_dup copies every level. The list, the inner hash and even the text "x" are new objects,
    // yet the copy compares equal.
    const Value copy = original.send("deep_dup");
    EXPECT_EQ(copy, original);
    const Value copied_list = copy.send("[]", {sym("a")});
    EXPECT_FALSE(copied_list.identical(original.send("[]", {sym("a")})));
    EXPECT_FALSE(copied_list.send("last").identical(inner));
    EXPECT_FALSE(copied_list.send("last").send("[]", {sym("b")}).identical(inner.send("[]", {sym("b")})));
    EXPECT_EQ(list({1, "x"}).send("deep_dup"), list({1, "x"}));
    EXPECT_EQ(Value("t").send("deep_dup"), Value("t"));
    // Symbols and integers answer duplicable? false, and texts answer true.
    EXPECT_EQ(sym("s").send("duplicable?"), Value(false));
    EXPECT_EQ(Value(1).send("duplicable?"), Value(false));
    EXPECT_EQ(Value("t").send("duplicable?"), Value(true));

    // acts_like? takes a symbol or a text. A Time acts like time, and an integer does not.
    EXPECT_EQ(Value(Time::now()).send("acts_like?", {sym("time")}), Value(true));
    EXPECT_EQ(Value("s").send("acts_like?", {"string"}), Value(true));
    EXPECT_EQ(Value(1).send("acts_like?", {sym("time")}), Value(false));
    EXPECT_EQ(Value(1).send("in?", {list({1, 2})}), Value(true));
    // in? accepts lists and ranges alike. The integer 5 does not answer include?, so it raises
    // ArgumentError with the message shown.
    EXPECT_EQ(Value(1).send("in?", {Value::range(1, 3)}), Value(true));
    // "a" lies within "cat", so the answer is true.
    EXPECT_EQ(Value("a").send("__in_workaround", {"cat"}), Value(true));
    EXPECT_EQ(messageOf<qw::runtime::ArgumentError>([] { Value(1).send("in?", {5}); }),
              "The parameter passed to #in? must respond to #include?");

    Value object = probe();
    object.asObject().setInstanceVariable("@a", Value(1));
    object.asObject().setInstanceVariable("@b", Value());
    // instance_values drops the @ from each name and keeps nil values.
    EXPECT_EQ(object.send("instance_values"), dict({{Value("a"), 1}, {Value("b"), Value()}}));
    EXPECT_EQ(object.send("instance_variable_names"), list({"@a", "@b"}));
}

TEST_F(CoreExtByName, HashSubsetsAndMerges)
{
    const Value ab = dict({{sym("a"), 1}, {sym("b"), 2}});
    // slice ignores the missing key c.
    EXPECT_EQ(ab.send("slice", {sym("a"), sym("c")}), dict({{sym("a"), 1}}));
    Value h = ab.dup();
    // slice! keeps the given keys in place and answers the removed rest.
    EXPECT_EQ(h.send("slice!", {sym("a")}), dict({{sym("b"), 2}}));
    EXPECT_EQ(h, dict({{sym("a"), 1}}));
    h = ab.dup();
    // extract! does the reverse: it answers the pairs it took out, ignores the missing x, and
    // leaves the rest in place.
    EXPECT_EQ(h.send("extract!", {sym("a"), sym("x")}), dict({{sym("a"), 1}}));
    EXPECT_EQ(h, dict({{sym("b"), 2}}));
    h = ab.dup();
    // except! changes the hash in place and answers its receiver.
    EXPECT_TRUE(h.send("except!", {sym("a")}).identical(h));
    EXPECT_EQ(h, dict({{sym("b"), 2}}));
    EXPECT_EQ(ab.send("except", {sym("b")}), dict({{sym("a"), 1}}));

    const Value c1 = dict({{sym("c"), 1}});
    // reverse_merge gives the receiver's values priority but puts the argument's keys first, so
    // {c:1} merged with {a:2} has keys a, c.
    EXPECT_EQ(keysOf(c1.send("reverse_merge", {dict({{sym("a"), 2}})})), (std::vector<Value>{sym("a"), sym("c")}));
    EXPECT_EQ(dict({{sym("a"), 1}}).send("reverse_merge", {dict({{sym("a"), 2}, {sym("b"), 3}})}),
              dict({{sym("a"), 1}, {sym("b"), 3}}));
    h = c1.dup();
    // reverse_merge! keeps the receiver's own keys first, appending a after c.
    EXPECT_TRUE(h.send("reverse_merge!", {dict({{sym("a"), 2}})}).identical(h));
    EXPECT_EQ(keysOf(h), (std::vector<Value>{sym("c"), sym("a")}));
    // reverse_update works the same way in place: c keeps its 1, and d is added.
    h.send("reverse_update", {dict({{sym("c"), 9}, {sym("d"), 4}})});
    EXPECT_EQ(h, dict({{sym("c"), 1}, {sym("a"), 2}, {sym("d"), 4}}));
    // A non-hash argument raises NoMethodError for each of these merges.
    EXPECT_THROW(c1.send("reverse_merge", {5}), qw::runtime::NoMethodError);
    EXPECT_THROW(c1.send("reverse_merge!", {5}), qw::runtime::NoMethodError);
    EXPECT_THROW(c1.send("deep_merge", {5}), qw::runtime::NoMethodError);

    const Value nested = dict({{sym("a"), dict({{sym("b"), 1}, {sym("c"), 2}})}});
    // deep_merge merges nested hashes: the argument's c wins with 3, b stays, and d is added. The
    // next check shows the receiver's inner hash is unchanged.
    EXPECT_EQ(nested.send("deep_merge", {dict({{sym("a"), dict({{sym("c"), 3}, {sym("d"), 4}})}})}),
              dict({{sym("a"), dict({{sym("b"), 1}, {sym("c"), 3}, {sym("d"), 4}})}}));
    EXPECT_EQ(nested.send("[]", {sym("a")}), dict({{sym("b"), 1}, {sym("c"), 2}}));
    Value add = block([](Args a) { return a[1] + a[2]; });
    // With a block, the block's answer is kept for a clashing key, so 1 and 2 give 3. An old nil
    // with a new 2 gives 2.
    EXPECT_EQ(dict({{sym("x"), 1}}).send("deep_merge", {dict({{sym("x"), 2}})}, add), dict({{sym("x"), 3}}));
    EXPECT_EQ(dict({{sym("x"), Value()}}).send("deep_merge", {dict({{sym("x"), 2}})}, add), dict({{sym("x"), 2}}));
    h = dict({{sym("x"), dict({{sym("y"), 1}})}});
    // A non-hash new value replaces the nested hash rather than merging into it.
    EXPECT_TRUE(h.send("deep_merge!", {dict({{sym("x"), 5}})}).identical(h));
    EXPECT_EQ(h, dict({{sym("x"), 5}}));

    const Value with_nils = dict({{sym("a"), Value()},
                                  {sym("b"), dict({{sym("c"), Value()}, {sym("d"), 1}})},
                                  {sym("e"), list({dict({{sym("f"), Value()}}), 2})}});
    Value nil_values = block([](Args a) { return Value(a[1].isNil()); });
    // deep_delete_if removes pairs whose value the block flags, both in nested hashes and in
    // hashes inside lists. The original keeps its length of 3.
    EXPECT_EQ(with_nils.send("deep_delete_if", {}, nil_values),
              dict({{sym("b"), dict({{sym("d"), 1}})}, {sym("e"), list({dict(), 2})}}));
    EXPECT_EQ(with_nils.send("length"), Value(3));
    // Without a block, it raises NoMethodError.
    EXPECT_THROW(with_nils.send("deep_delete_if"), qw::runtime::NoMethodError);
}

TEST_F(CoreExtByName, HashKeyTransforms)
{
    // stringify_keys turns each key into text: the symbol a, the integer 1, and nil, which becomes
    // the empty text.
    EXPECT_EQ(dict({{sym("a"), 1}, {Value("b"), 2}, {Value(1), 3}, {Value(), 4}}).send("stringify_keys"),
              dict({{Value("a"), 1}, {Value("b"), 2}, {Value("1"), 3}, {Value(""), 4}}));
    // symbolize_keys leaves the non-text key 2 as it is.
    EXPECT_EQ(dict({{Value("a"), 1}, {Value(2), 3}}).send("symbolize_keys"), dict({{sym("a"), 1}, {Value(2), 3}}));
    EXPECT_EQ(dict({{Value("a"), 1}}).send("to_options"), dict({{sym("a"), 1}}));
    Value h = dict({{Value("a"), 1}});
    // The bang forms convert in place and answer the receiver.
    EXPECT_TRUE(h.send("symbolize_keys!").identical(h));
    EXPECT_EQ(h, dict({{sym("a"), 1}}));
    h.send("stringify_keys!");
    EXPECT_EQ(h, dict({{Value("a"), 1}}));
    h.send("to_options!");
    EXPECT_EQ(h, dict({{sym("a"), 1}}));

    // Mapping a onto b overwrites b's pair before b is reached.
    h = dict({{sym("a"), 1}, {sym("b"), 2}});
    // Trace: :a maps to :b, overwriting b's 2 with 1. Then :b maps to :c, taking that 1 along,
    // which leaves only c:1.
    Value a_to_b = block([](Args a) { return a[0] == sym("a") ? sym("b") : sym("c"); });
    EXPECT_TRUE(h.send("transform_keys!", {}, a_to_b).identical(h));
    EXPECT_EQ(h, dict({{sym("c"), 1}}));
    // The non-bang form builds a new hash. Both keys map to k, so the later value, 2, wins.
    EXPECT_EQ(dict({{sym("a"), 1}, {sym("b"), 2}}).send("transform_keys", {}, block([](Args) { return sym("k"); })),
              dict({{sym("k"), 2}}));
    // Without a block it raises NoMethodError, although an empty hash answers an empty hash.
    EXPECT_THROW(dict({{sym("a"), 1}}).send("transform_keys"), qw::runtime::NoMethodError);
    EXPECT_EQ(dict().send("transform_keys"), dict());

    const Value deep = dict({{Value("a"), dict({{Value("b"), 1}})},
                             {Value("c"), list({dict({{Value("d"), 2}}), list({dict({{Value("e"), 3}})})})}});
    // deep_symbolize_keys reaches a hash inside a list but not a hash in a list nested inside
    // another list, so e stays text.
    EXPECT_EQ(deep.send("deep_symbolize_keys"),
              dict({{sym("a"), dict({{sym("b"), 1}})},
                    {sym("c"), list({dict({{sym("d"), 2}}), list({dict({{Value("e"), 3}})})})}}));
    Value inner = dict({{sym("x"), 1}});
    h = dict({{sym("n"), inner}});
    // The bang form converts the nested hash without changing inner, the object it was built from;
    // inner keeps its symbol key.
    h.send("deep_stringify_keys!");
    EXPECT_EQ(h, dict({{Value("n"), dict({{Value("x"), 1}})}}));
    EXPECT_EQ(inner, dict({{sym("x"), 1}}));
    EXPECT_EQ(dict({{sym("a"), dict({{sym("b"), 1}})}}).send("deep_stringify_keys"),
              dict({{Value("a"), dict({{Value("b"), 1}})}}));
    h = dict({{Value("a"), list({dict({{Value("b"), 1}})})}});
    h.send("deep_symbolize_keys!");
    EXPECT_EQ(h, dict({{sym("a"), list({dict({{sym("b"), 1}})})}}));
    Value upper = block([](Args a) { return Value(a[0].toText() + "_"); });
    // The block appends an underscore to every key at every depth, and the top-level keys come out
    // as a_ and c_.
    EXPECT_EQ(deep.send("deep_transform_keys", {}, upper).send("keys"), list({"a_", "c_"}));
    h = dict({{sym("a"), dict({{sym("b"), 1}})}});
    h.send("deep_transform_keys!", {}, upper);
    EXPECT_EQ(h, dict({{Value("a_"), dict({{Value("b_"), 1}})}}));

    const Value a1 = dict({{sym("a"), 1}});
    // assert_valid_keys answers its receiver and flattens nested lists of allowed keys.
    EXPECT_TRUE(a1.send("assert_valid_keys", {sym("a"), sym("b")}).identical(a1));
    EXPECT_TRUE(a1.send("assert_valid_keys", {list({sym("a"), list({sym("b")})})}).identical(a1));
    EXPECT_EQ(messageOf<qw::runtime::ArgumentError>(
                  [] { dict({{sym("a"), 1}, {sym("c"), 2}}).send("assert_valid_keys", {sym("a")}); }),
              "Unknown key: c");
    // The text key a is not allowed by the symbol a, because the check does not convert keys.
    EXPECT_EQ(messageOf<qw::runtime::ArgumentError>([] { dict({{Value("a"), 1}}).send("assert_valid_keys", {sym("a")}); }),
              "Unknown key: a");
}

TEST_F(CoreExtByName, IndifferentHashes)
{
    // The class constant is looked up so that its class methods can be called at the end.
    const Value hwia = Runtime::instance().resolveConstant("CoreExt::HashWithIndifferentAccess");
    Value h = dict({{sym("a"), 1}}).send("with_indifferent_access");
    EXPECT_TRUE(qw::support::HashWithIndifferentAccess::is(h));
    // Each membership name finds a by symbol, though the next checks show the key is stored as
    // text.
    for (const char* name : {"key?", "include?", "has_key?", "member?"})
        EXPECT_EQ(h.send(name, {sym("a")}), Value(true)) << name;
    EXPECT_EQ(h.send("[]", {sym("a")}), Value(1));
    EXPECT_EQ(h.send("[]", {"a"}), Value(1));
    EXPECT_EQ(h.send("keys"), list({"a"}));
    EXPECT_EQ(h.send("fetch", {sym("a")}), Value(1));
    EXPECT_EQ(h.send("fetch", {sym("z"), 0}), Value(0));
    EXPECT_EQ(h.send("fetch", {sym("z")}, block([](Args a) { return a[0]; })), Value("z"));
    // The KeyError message quotes the converted text key.
    EXPECT_EQ(messageOf<qw::runtime::KeyError>([&] { h.send("fetch", {sym("z")}); }), "key not found: \"z\"");
    EXPECT_EQ(h.send("extractable_options?"), Value(true));
    // nested_under_indifferent_access answers the same hash, and on a plain hash it answers one
    // whose extractable_options? is true.
    EXPECT_TRUE(h.send("nested_under_indifferent_access").identical(h));
    EXPECT_TRUE(dict().send("nested_under_indifferent_access").send("extractable_options?").isTrue());

    h.send("[]=", {sym("b"), dict({{sym("c"), 1}})});
    // The pair stored under the symbol b is found with the text "b".
    EXPECT_EQ(h.send("[]", {"b"}).send("[]", {sym("c")}), Value(1));
    h.send("store", {sym("n"), 1});
    EXPECT_EQ(h.send("[]", {"n"}), Value(1));
    // values_at converts each key, and a missing key gives nil.
    EXPECT_EQ(h.send("values_at", {sym("a"), "a", sym("missing")}), list({1, 1, Value()}));
    EXPECT_EQ(h.send("delete", {sym("n")}), Value(1));
    // A second delete of the same key answers nil.
    EXPECT_EQ(h.send("delete", {sym("n")}), Value());
    // update with a block combines clashing values, so 1 and 2 give 3.
    h.send("update", {dict({{sym("a"), 2}})}, block([](Args a) { return a[1] + a[2]; }));
    EXPECT_EQ(h.send("[]", {sym("a")}), Value(3));
    h.send("merge!", {dict({{sym("m"), 1}})});
    EXPECT_EQ(h.send("[]", {sym("m")}), Value(1));
    // merge answers a new indifferent hash and leaves h without q.
    Value merged = h.send("merge", {dict({{sym("q"), 1}})});
    EXPECT_TRUE(qw::support::HashWithIndifferentAccess::is(merged));
    EXPECT_EQ(merged.send("[]", {"q"}), Value(1));
    EXPECT_EQ(h.send("key?", {"q"}), Value(false));
    Value copy = h.send("dup");
    EXPECT_FALSE(copy.identical(h));
    EXPECT_EQ(copy, h);
    EXPECT_TRUE(qw::support::HashWithIndifferentAccess::is(copy));

    // reverse_merge keeps the receiver's 1 for a and adds b, with both keys stored as text.
    Value r = dict({{sym("a"), 1}}).send("with_indifferent_access").send("reverse_merge", {dict({{sym("a"), 2}, {sym("b"), 3}})});
    EXPECT_EQ(r.send("keys"), list({"a", "b"}));
    EXPECT_EQ(r.send("[]", {sym("a")}), Value(1));
    Value in_place = dict({{sym("a"), 1}}).send("with_indifferent_access");
    EXPECT_TRUE(in_place.send("reverse_merge!", {dict({{sym("b"), 3}})}).identical(in_place));
    EXPECT_EQ(in_place.send("[]", {sym("b")}), Value(3));
    // replace swaps the whole contents, leaving z as the only key.
    in_place.send("replace", {dict({{sym("z"), 9}})});
    EXPECT_EQ(in_place.send("keys"), list({"z"}));

    // The stringify and to_options bang forms answer h itself, and stringify_keys answers a new
    // object.
    EXPECT_TRUE(h.send("stringify_keys!").identical(h));
    EXPECT_TRUE(h.send("to_options!").identical(h));
    EXPECT_FALSE(h.send("stringify_keys").identical(h));
    // symbolize_keys and deep_symbolize_keys answer plain hashes, not indifferent ones, and the
    // symbolizing bang forms raise NoMethodError.
    EXPECT_EQ(dict({{sym("a"), 1}}).send("with_indifferent_access").send("symbolize_keys"), dict({{sym("a"), 1}}));
    EXPECT_FALSE(qw::support::HashWithIndifferentAccess::is(h.send("deep_symbolize_keys")));
    EXPECT_THROW(h.send("symbolize_keys!"), qw::runtime::NoMethodError);
    EXPECT_THROW(h.send("deep_symbolize_keys!"), qw::runtime::NoMethodError);
    // convert_key is private. respondsTo finds it only when private operations are included,
    // publicSend fails, and send reaches it.
    EXPECT_TRUE(h.respondsTo("convert_key", true));
    EXPECT_THROW(h.publicSend("convert_key", {sym("a")}), qw::runtime::NoMethodError);
    EXPECT_EQ(h.send("convert_key", {sym("a")}), Value("a"));
    // The keys that a slice is given are converted as the receiver converts them.
    EXPECT_EQ(h.send("slice", {sym("a")}).send("keys"), list({"a"}));

    // The class makes instances from hashes, keeping a default value.
    Value plain = dict({{sym("x"), 1}});
    // The default value 0 set on the plain hash carries over into the instance that
    // new_from_hash_copying_default makes.
    plain.asDictionary().setDefaultValue(Value(0));
    Value made = hwia.send("new_from_hash_copying_default", {plain});
    EXPECT_EQ(made.send("[]", {sym("missing")}), Value(0));
    EXPECT_EQ(made.send("[]", {sym("x")}), Value(1));
    EXPECT_EQ(made.send("default"), Value(0));
    // [] on the class builds an instance from a key and a value.
    EXPECT_EQ(hwia.send("[]", {sym("k"), 1}).send("[]", {"k"}), Value(1));
    // A block given to new computes missing values from its second argument, the key, so q gives
    // "q?".
    Value with_block = hwia.send("new", {}, block([](Args a) { return Value(a[1].toText() + "?"); }));
    EXPECT_EQ(with_block.send("[]", {sym("q")}), Value("q?"));
    // A hash given to new supplies the pairs.
    Value from_hash = hwia.send("new", {dict({{sym("y"), 2}})});
    EXPECT_EQ(from_hash.send("[]", {"y"}), Value(2));
    // A non-hash argument to new becomes the default value.
    EXPECT_EQ(hwia.send("new", {5}).send("[]", {sym("none")}), Value(5));
}
