/*
 * Tests the runtime's Value type: equality, truthiness, inspect and toText output, float
 * formatting, sharing and copying of containers, and checked integer arithmetic. It also covers
 * floored division, ordering, typed-access errors, dictionaries, block argument binding, hashing,
 * and times. Copies of a Value share their list, dictionary or text, so tests that build a
 * self-referencing container clear it at the end to break the cycle. The dictionary tests cover
 * insertion order, strict key matching, default values and blocks, and lookups as a dictionary
 * grows and shrinks.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "RuntimeTestSupport.h"
#include "runtime/Class.h"
#include "runtime/KeyError.h"
#include "runtime/NoMethodError.h"
#include "runtime/RangeError.h"
#include "runtime/TypeError.h"
#include "runtime/Value.h"
#include "runtime/ZeroDivisionError.h"

using namespace qw::runtime;
using namespace qw::runtime::test;

TEST(Value, EqualityFollowsTheLanguage)
{
    struct Case {
        Value a, b;
        bool equal;
    };
    // Each case is checked in both directions, so equality must be symmetric. 1 equals 1.0, but
    // 9007199254740993 (2^53+1) must differ from 9007199254740992.0 (2^53), and int64 max must
    // differ from 2^63. Comparing by first converting the integer to double would round it and
    // wrongly make each such pair equal.
    const Case cases[] = {
        { 1, 1.0, true },
        { 1, "1", false },
        { sym("a"), "a", false },
        { sym("a"), sym("a"), true },
        { Value(), false, false },
        { true, false, false },
        { true, true, true },
        { false, false, true },
        { Value::list({ true }), Value::list({ false }), false },
        { 0, Value(), false },
        { "", Value(), false },
        { 0, false, false },
        { "abc", "abc", true },
        { Value::list({ 1, 2.0 }), Value::list({ 1.0, 2 }), true },
        { Value::list({ 1 }), Value::list({ 1, 1 }), false },
        { Value::dictionary({ { sym("a"), 1 }, { sym("b"), 2 } }), Value::dictionary({ { sym("b"), 2 }, { sym("a"), 1.0 } }), true },
        { Value::range(1, 5), Value::range(1, 5), true },
        { Value::range(1, 5), Value::range(1, 5, true), false },
        { std::int64_t(9007199254740993), 9007199254740992.0, false },
        { std::numeric_limits<std::int64_t>::max(), 9223372036854775808.0, false },
        { 0.5, 0, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.inspect() << " == " << c.b.inspect();
        EXPECT_EQ(c.b == c.a, c.equal) << c.b.inspect() << " == " << c.a.inspect();
    }
}

TEST(Value, OnlyNilAndFalseAreFalse)
{
    // Zero, empty text, empty list, and even the symbol named nil all count as true.
    for (const Value& v : { Value(0), Value(""), Value(0.0), Value::list(), Value(true), Value::symbol("nil") })
        EXPECT_TRUE(v.truthy()) << v.inspect();
    EXPECT_FALSE(Value().truthy());
    EXPECT_FALSE(Value(false).truthy());
}

TEST(Value, InspectTexts)
{
    struct Case {
        Value v;
        const char* text;
    };
    const Case cases[] = {
        { sym("top"), ":top" },
        { sym("setTitle:"), ":\"setTitle:\"" },
        { sym("setFrame:display:"), ":\"setFrame:display:\"" },
        { sym("table_exists?"), ":table_exists?" },
        { sym("reapply!"), ":reapply!" },
        { sym("title="), ":title=" },
        { sym("<=>"), ":<=>" },
        { sym("@title"), ":@title" },
        { sym("two words"), ":\"two words\"" },
        { "text", "\"text\"" },
        { "say \"hi\"\n\t\\ #{x} #1", "\"say \\\"hi\\\"\\n\\t\\\\ \\#{x} #1\"" },
        { "caf\xC3\xA9 \x01", "\"caf\xC3\xA9 \\u0001\"" },
        { "bad \xFF", "\"bad \\xFF\"" },
        { Value(), "nil" },
        { true, "true" },
        { 42, "42" },
        { -1.5, "-1.5" },
        { Value::list({ 1, 2 }), "[1, 2]" },
        { Value::list(), "[]" },
        { Value::dictionary({ { sym("a"), 1 } }), "{a: 1}" },
        { Value::dictionary({ { sym("a"), Value::list({ sym("b"), "c", Value() }) }, { "k", 2.0 }, { 3, sym("x") } }),
            "{a: [:b, \"c\", nil], \"k\" => 2.0, 3 => :x}" },
        { Value::dictionary({ { sym("setTitle:"), 1 }, { sym("ok?"), 2 } }), "{\"setTitle:\": 1, ok?: 2}" },
        { Value::dictionary(), "{}" },
        { Value::range(1, 5), "1..5" },
        { Value::range("a", "z", true), "\"a\"...\"z\"" },
        { Value::range(1, Value()), "1.." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.v.inspect(), c.text);
}

TEST(Value, ToTextOfEachKind)
{
    // toText of nil is empty, unlike inspect, which gives "nil". Containers inside toText use
    // inspect for their items.
    EXPECT_EQ(Value().toText(), "");
    EXPECT_EQ(sym("top").toText(), "top");
    EXPECT_EQ(Value(2.0).toText(), "2.0");
    EXPECT_EQ(Value::list({ "a", Value() }).toText(), "[\"a\", nil]");
    EXPECT_EQ(Value::range(1.5, 2).toText(), "1.5..2");
}

TEST(Value, RecursiveContainersInspectWithoutLooping)
{
    Value list = Value::list({ 1 });
    list.asList().push(list);
    // The list contains itself, and inspect writes [...] for the revisited container instead of
    // looping forever.
    EXPECT_EQ(list.inspect(), "[1, [...]]");
    Value dict = Value::dictionary();
    dict.asDictionary().set(sym("self"), dict);
    EXPECT_EQ(dict.inspect(), "{self: {...}}");
    // Emptying the containers breaks the self-reference so their shared storage can be released.
    list.asList().items().clear();  // break the cycles
    dict.asDictionary().clear();
}

TEST(Value, FloatsAreWrittenByOneRule)
{
    struct Case {
        double d;
        const char* text;
    };
    // Magnitudes from 1e-4 up to just below 1e16 print as plain decimals with at least one
    // fractional digit. Others use exponent form with a sign and at least two exponent digits.
    // Digits are the shortest that read back to the same double, hence 0.30000000000000004 for 0.1
    // + 0.2.
    const Case cases[] = {
        { 31557600.0, "31557600.0" },
        { 1.5, "1.5" },
        { 100.0, "100.0" },
        { 0.1 + 0.2, "0.30000000000000004" },
        { 1e16, "1.0e+16" },
        { 9999999999999998.0, "9999999999999998.0" },
        { 1e15, "1000000000000000.0" },
        { 1e-5, "1.0e-05" },
        { 0.0001, "0.0001" },
        { 0.00012345, "0.00012345" },
        { 1.2345e-7, "1.2345e-07" },
        { 1.5e300, "1.5e+300" },
        { -2.5e-10, "-2.5e-10" },
        { 0.0, "0.0" },
        { -0.0, "-0.0" },
        { std::numeric_limits<double>::infinity(), "Infinity" },
        { -std::numeric_limits<double>::infinity(), "-Infinity" },
        { std::nan(""), "NaN" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value::formatFloat(c.d), c.text);
        // inspect of a float must match formatFloat exactly.
        EXPECT_EQ(Value(c.d).inspect(), c.text);
    }
}

TEST(Value, ContainersAreSharedAndDupCopiesOneLevel)
{
    Value inner = Value::list({ 1 });
    Value list = Value::list({ inner, "t" });
    Value alias = list;
    // alias shares the list, so a push through it shows in list, which grows to 3.
    alias.asList().push(3);
    EXPECT_EQ(list.asList().size(), 3u);
    EXPECT_TRUE(alias.identical(list));

    Value copy = list.dup();
    copy.asList().push(4);
    EXPECT_EQ(list.asList().size(), 3u);
    // dup makes a new outer list whose items are still the same objects, so copy[0] is inner
    // itself.
    EXPECT_TRUE(copy.asList()[0].identical(inner));

    Value text = "abc";
    Value sameText = text;
    // sameText shares the text buffer, so appending through it changes text as well. dup, by
    // contrast, yields a distinct text.
    sameText.mutableText() += "d";
    EXPECT_EQ(text.asText(), "abcd");
    EXPECT_FALSE(text.dup().identical(text));
}

TEST(Value, DeepCopyCopiesNestedContainersKeepingSharedParts)
{
    Value shared = Value::list({ "x" });
    Value dict = Value::dictionary({ { sym("a"), shared }, { sym("b"), shared } });
    dict.asDictionary().setDefaultValue(0);
    // deepCopy copies nested containers down to their texts. A part reached twice is copied once,
    // so keys a and b still share one new list, and the default value comes along too.
    Value copy = dict.deepCopy();
    EXPECT_EQ(copy, dict);
    auto& a = copy.asDictionary().fetch(sym("a"));
    EXPECT_FALSE(a.identical(shared));
    EXPECT_FALSE(a.asList()[0].identical(shared.asList()[0]));
    EXPECT_TRUE(a.identical(copy.asDictionary().fetch(sym("b"))));
    EXPECT_EQ(copy.asDictionary().get(sym("missing")), Value(0));

    Value cycle = Value::list();
    cycle.asList().push(cycle);
    Value cycleCopy = cycle.deepCopy();
    // The copied cycle points at the copy, not back at the original.
    EXPECT_TRUE(cycleCopy.asList()[0].identical(cycleCopy));
    cycle.asList().items().clear();
    cycleCopy.asList().items().clear();
}

TEST(Value, IntegerArithmeticRaisesInsteadOfWrapping)
{
    const auto max = std::numeric_limits<std::int64_t>::max();
    const auto min = std::numeric_limits<std::int64_t>::min();
    EXPECT_THROW(Value(max) + Value(1), RangeError);
    EXPECT_THROW(Value(min) - Value(1), RangeError);
    EXPECT_THROW(Value(max) * Value(2), RangeError);
    // INT64_MIN / -1 would be 2^63, one past max, so it raises. INT64_MIN % -1 is 0 and does not.
    EXPECT_THROW(Value(min) / Value(-1), RangeError);
    EXPECT_THROW(-Value(min), RangeError);
    // An unsigned value above int64 max cannot become a Value and raises at construction.
    EXPECT_THROW(Value(std::numeric_limits<std::uint64_t>::max()), RangeError);
    EXPECT_EQ(messageOf<RangeError>([&] { (void)(Value(max) + Value(1)); }), "integer overflow: 9223372036854775807 + 1");
    EXPECT_EQ(Value(min) % Value(-1), Value(0));
}

TEST(Value, DivisionFloorsAndModuloFollowsTheDivisor)
{
    struct Case {
        Value a, b, quotient, remainder;
    };
    // Integer quotients floor: -7 / 2 is -3.5, which becomes -4, and the remainder is -7 - (2 *
    // -4) = 1, taking the divisor's sign. Likewise 7 % -2 is 7 - (-2 * -4) = -1. Floats divide
    // exactly, and -7.5 % 2 gives 0.5.
    const Case cases[] = {
        { 7, 2, 3, 1 },
        { -7, 2, -4, 1 },
        { 7, -2, -4, -1 },
        { -7, -2, 3, -1 },
        { 7.5, 2, 3.75, 1.5 },
        { -7.5, 2, -3.75, 0.5 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a / c.b, c.quotient) << c.a.inspect() << " / " << c.b.inspect();
        EXPECT_EQ(c.a % c.b, c.remainder) << c.a.inspect() << " % " << c.b.inspect();
    }
    EXPECT_EQ(messageOf<ZeroDivisionError>([] { (void)(Value(1) / Value(0)); }), "divided by 0");
    EXPECT_THROW((void)(Value(1) % Value(0)), ZeroDivisionError);
    // Only integer division by zero raises. A float dividend gives infinity.
    EXPECT_TRUE(std::isinf((Value(1.0) / Value(0)).asFloat()));
    EXPECT_TRUE((Value(1) + Value(0.5)).isFloat());
    EXPECT_EQ(Value("ab") + Value("c"), Value("abc"));
    // The three failures differ by the left operand: text + integer refuses the conversion,
    // integer + nil cannot coerce nil, and nil has no + method at all.
    EXPECT_EQ(messageOf<TypeError>([] { (void)(Value("a") + Value(1)); }), "no implicit conversion of Integer into String");
    EXPECT_EQ(messageOf<TypeError>([] { (void)(Value(1) + Value()); }), "nil can't be coerced into Integer");
    EXPECT_EQ(messageOf<NoMethodError>([] { (void)(Value() + Value(1)); }), "undefined method `+' for nil:NilClass");
}

TEST(Value, CompareOrdersNumbersTextsAndLists)
{
    // compare answers -1, 0 or 1. It answers nullopt for kinds that do not order against each
    // other and for NaN.
    EXPECT_EQ(Value(1).compare(1.5), -1);
    EXPECT_EQ(Value(2.0).compare(2), 0);
    EXPECT_EQ(Value("b").compare("a"), 1);
    EXPECT_EQ(Value::list({ 1, 2 }).compare(Value::list({ 1, 3 })), -1);
    EXPECT_EQ(Value(1).compare("1"), std::nullopt);
    EXPECT_EQ(Value(std::nan("")).compare(1), std::nullopt);
    // An exclusive range covers 4.5 but not its end 5, while an inclusive one covers 5.
    EXPECT_TRUE(Value::range(1, 5, true).asRange().covers(4.5));
    EXPECT_FALSE(Value::range(1, 5, true).asRange().covers(5));
    EXPECT_TRUE(Value::range(1, 5).asRange().covers(5));
}

TEST(Value, TypedAccessRaisesTypeError)
{
    // Each typed accessor raises TypeError naming the value's class, with nil and false named as
    // themselves. asFloat instead widens an integer.
    EXPECT_EQ(messageOf<TypeError>([] { Value("a").asInteger(); }), "no implicit conversion of String into Integer");
    EXPECT_EQ(messageOf<TypeError>([] { Value().asText(); }), "no implicit conversion of nil into String");
    EXPECT_EQ(messageOf<TypeError>([] { Value(1).asList(); }), "no implicit conversion of Integer into Array");
    EXPECT_EQ(messageOf<TypeError>([] { Value(false).asDictionary(); }), "no implicit conversion of false into Hash");
    EXPECT_EQ(Value(3).asFloat(), 3.0);
}

TEST(Value, DictionaryKeysAreStrictAndOrdered)
{
    Value v = Value::dictionary();
    auto& d = v.asDictionary();
    d.set(1, "int");
    d.set(1.0, "float");
    d.set("a", "text");
    d.set(sym("a"), "symbol");
    // Keys match strictly, so 1 and 1.0, and "a" and :a, are four separate entries.
    EXPECT_EQ(d.size(), 4u);
    EXPECT_EQ(d.get(1), Value("int"));
    EXPECT_EQ(d.get(1.0), Value("float"));

    // Overwriting keeps the key's original position, and erasing 1.0 removes only the float key,
    // leaving the order 1, "a", :a.
    d.set(1, "again");  // keeps its place
    d.erase(1.0);
    EXPECT_EQ(v.inspect(), "{1 => \"again\", \"a\" => \"text\", a: \"symbol\"}");
    // Erasing a missing key answers nullopt rather than nil.
    EXPECT_EQ(d.erase(sym("zz")), std::nullopt);

    Value key = "k";
    d.set(key, 1);
    key.mutableText() = "changed";
    // Changing the text after insertion leaves the stored key untouched, so lookup by "k" still
    // finds 1.
    EXPECT_EQ(d.get("k"), Value(1));

    Value listKey = Value::list({ 1, 2 });
    d.set(listKey, "pair");
    // List keys match by content, so a fresh equal list finds the entry.
    EXPECT_EQ(d.get(Value::list({ 1, 2 })), Value("pair"));
}

TEST(Value, DictionaryKeepsOrderAndLookupsWhileGrowingAndShrinking)
{
    // Small dictionaries search their entries, large ones an index: both answer alike.
    Value v = Value::dictionary();
    auto& d = v.asDictionary();
    // Twenty keys alternate between symbols k0, k2, … and integers 1, 3, …. After each insertion
    // every earlier key is looked up again, so lookups must agree as the dictionary grows past its
    // small size. Float 1.0 never matches integer key 1.
    for (int i = 0; i < 20; ++i) {
        d.set(i % 2 ? Value(i) : Value(sym(("k" + std::to_string(i)).c_str())), i * 10);
        for (int j = 0; j <= i; ++j)
            ASSERT_EQ(d.get(j % 2 ? Value(j) : Value(sym(("k" + std::to_string(j)).c_str()))), Value(j * 10)) << i << " " << j;
        EXPECT_FALSE(d.contains(Value(1.0)));
    }
    // Erases the odd integer keys from 19 down to 1, and each erase answers the value it removed.
    for (int i = 19; i >= 0; i -= 2) {
        EXPECT_EQ(d.erase(Value(i)), Value(i * 10));
        EXPECT_FALSE(d.contains(Value(i)));
    }
    ASSERT_EQ(d.size(), 10u);
    for (int i = 0; i < 20; i += 2)
        EXPECT_EQ(d.get(sym(("k" + std::to_string(i)).c_str())), Value(i * 10)) << i;
    d.erase(sym("k0"));
    d.erase(sym("k2"));
    d.set(sym("k0"), 1);
    // After k0 and k2 are erased, re-adding k0 appends it, so the keys now run k4 … k18 and then
    // k0.
    EXPECT_EQ(d.keys().front(), sym("k4"));
    EXPECT_EQ(d.keys().back(), sym("k0"));
    EXPECT_EQ(d.get(sym("k18")), Value(180));
    Value copy = v.dup();
    copy.asDictionary().set(sym("k18"), 0);
    // The dup has its own entries, so a change in the copy leaves the original's k18 at 180.
    EXPECT_EQ(copy.asDictionary().get(sym("k18")), Value(0));
    EXPECT_EQ(d.get(sym("k18")), Value(180));
}

TEST(Value, DictionaryDefaultsAndFetch)
{
    Value v = Value::dictionary({ { sym("a"), 1 } });
    auto& d = v.asDictionary();
    EXPECT_EQ(d.get(sym("b")), Value());
    d.setDefaultValue(0);
    EXPECT_EQ(d.get(sym("b")), Value(0));
    // The default block is called with the dictionary and the missing key and replaces the default
    // value, which reads as nil afterwards. This block stores the key, so c is present after the
    // lookup.
    d.setDefaultBlock(Value::block([](Args args) {
        args[0].asDictionary().set(args[1], Value("made"));
        return Value("made");
    }));
    EXPECT_EQ(d.defaultValue(), Value());
    EXPECT_EQ(d.get(sym("c")), Value("made"));
    EXPECT_TRUE(d.contains(sym("c")));
    // fetch ignores defaults, raising KeyError with the inspected key and keeping the key itself
    // on the error.
    EXPECT_EQ(messageOf<KeyError>([&] { d.fetch(sym("zz")); }), "key not found: :zz");
    try {
        d.fetch("q");
    } catch (const KeyError& e) {
        EXPECT_EQ(e.key(), Value("q"));
    }
    EXPECT_THROW(d.setDefaultBlock(Value(1)), TypeError);
}

TEST(Value, BlocksTakeArgumentsAsTheLanguageDoes)
{
    Value pair = Value::block([](Args args) { return Value::list({ args[0], args[1] }); }, 2);
    // With arity 2, missing arguments become nil, extra ones are dropped, and a lone list argument
    // is spread across the parameters.
    EXPECT_EQ(pair.call({ 1 }), Value::list({ 1, Value() }));
    EXPECT_EQ(pair.call({ 1, 2, 3 }), Value::list({ 1, 2 }));
    EXPECT_EQ(pair.call({ Value::list({ "k", "v" }) }), Value::list({ "k", "v" }));
    // The default arity of -1 passes the arguments exactly as given.
    Value any = Value::block([](Args args) { return Value(static_cast<std::int64_t>(args.size())); });
    EXPECT_EQ(any.call({ 1, 2, 3 }), Value(3));
    EXPECT_EQ(messageOf<NoMethodError>([] { Value().call({ 1 }); }), "undefined method `call' for nil:NilClass");
}

TEST(Value, HashAgreesWithEql)
{
    // Values that are eql hash alike. A dictionary's hash ignores entry order, and 0.0 and -0.0
    // hash the same. eql is stricter than ==, separating 1 from 1.0 and a symbol from a text.
    EXPECT_EQ(Value("abc").hash(), Value("abc").hash());
    EXPECT_EQ(Value::list({ 1, "a" }).hash(), Value::list({ 1, "a" }).hash());
    EXPECT_EQ(Value::dictionary({ { 1, 2 }, { 3, 4 } }).hash(), Value::dictionary({ { 3, 4 }, { 1, 2 } }).hash());
    EXPECT_EQ(Value(0.0).hash(), Value(-0.0).hash());
    EXPECT_FALSE(Value(1).eql(1.0));
    EXPECT_FALSE(Value::symbol("a").eql("a"));
}

TEST(Value, TimesCompareByInstantAndInspectWithTheirZone)
{
    // 10:00 UTC and 11:00 at +3600 s are one instant, so they are equal and hash alike. Each still
    // prints in its own zone, and a fractional second prints as .5.
    Value utc = Time::utc(2014, 3, 5, 10, 0, 0);
    Value berlin = Time::with_offset(3600, 2014, 3, 5, 11, 0, 0);
    EXPECT_EQ(utc, berlin);
    EXPECT_EQ(utc.hash(), berlin.hash());
    EXPECT_EQ(utc.compare(Time::utc(2014, 3, 5, 10, 0, 1)), -1);
    EXPECT_EQ(utc.inspect(), "2014-03-05 10:00:00 UTC");
    EXPECT_EQ(berlin.toText(), "2014-03-05 11:00:00 +0100");
    EXPECT_EQ(Value(Time::utc(2014, 3, 5, 10, 0, 0, 500'000'000)).inspect(), "2014-03-05 10:00:00.5 UTC");
    EXPECT_EQ(utc.classOf().name(), "Time");
    EXPECT_EQ(utc.asTime().hour(), 10);
    EXPECT_EQ(messageOf<TypeError>([] { Value(1).asTime(); }), "no implicit conversion of Integer into Time");
    // Ranges of times cover the instants between their ends.
    EXPECT_TRUE(Value::range(utc, Time::utc(2014, 3, 6)).asRange().covers(Time::utc(2014, 3, 5, 12)));
}
