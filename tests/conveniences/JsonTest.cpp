/*
 * Checks Json::parse and Json::generate: what parse answers for nil, false, fragments and numbers,
 * how it reports unreadable text, the 512-level nesting limit in both directions, and the
 * ArgumentError messages generate gives for values JSON cannot hold.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lib/conveniences/Json.h"
#include "lib/conveniences/JsonParserError.h"
#include "runtime/ArgumentError.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

using namespace qw::conveniences;
using qw::runtime::Dictionary;

TEST(Json, NilAndFalseReadAsNilWithoutCallingTheBlock)
{
    bool called = false;
    auto block = [&](const Value& v) { called = true; return v; };
    EXPECT_TRUE(Json::parse(Value(), block).isNil());
    EXPECT_TRUE(Json::parse(Value(false), block).isNil());
    EXPECT_FALSE(called);
    // When a block is given, its answer replaces the parsed value.
    EXPECT_EQ(Json::parse(Value("[1]"), [](const Value&) { return Value("block"); }), Value("block"));
}

TEST(Json, ReadsFragmentsAndNumbersByTheirForm)
{
    EXPECT_TRUE(Json::parse(Value("null")).isNil());
    // The number type follows the text: with no fraction or exponent the value stays an Integer,
    // while 7.0 and 1e2 become Float.
    EXPECT_EQ(Json::parse(Value("7")), Value(7));
    EXPECT_TRUE(Json::parse(Value("7")).isInteger());
    EXPECT_TRUE(Json::parse(Value("7.0")).isFloat());
    EXPECT_TRUE(Json::parse(Value("1e2")).isFloat());
    EXPECT_EQ(Json::parse(Value("\"x\"")), Value("x"));
    EXPECT_EQ(Json::parse(Value(" true ")), Value(true));
    // 18446744073709551615 is beyond the 64-bit signed range, so it reads as a Float.
    EXPECT_TRUE(Json::parse(Value("18446744073709551615")).isFloat());
}

TEST(Json, ReadContainersAreFreshAndChangeable)
{
    Value list = Json::parse(Value("[]"));
    list.asList().push(1);
    EXPECT_EQ(list.asList().size(), 1u);
    Value hash = Json::parse(Value("{\"b\":1,\"a\":[null,{\"c\":2}]}"));
    // Object keys keep their order from the text, and parsed containers can be changed afterwards.
    EXPECT_EQ(hash.asDictionary().keys(), (std::vector<Value>{"b", "a"}));
    hash.asDictionary().set("new", 1);
    EXPECT_TRUE(hash.asDictionary().get("a").asList()[0].isNil());
}

TEST(Json, UnreadableTextRaisesTheParserError)
{
    // Empty or blank text, an unclosed brace, a trailing comma, a cut-off literal and an invalid
    // UTF-8 byte in a string all raise JsonParserError with a message, and that error also counts
    // as a StandardError.
    for (const char* text : {"", "   ", "{", "[1,]", "nul", "\"\xff\""}) {
        try {
            Json::parse(Value(text));
            ADD_FAILURE() << "read " << text;
        } catch (const JsonParserError& e) {
            EXPECT_FALSE(e.message().empty());
            EXPECT_TRUE(e.isA("Cushion::JSON::ParserError"));
            EXPECT_TRUE(e.isA("StandardError"));
        }
    }
    // Input that is not text raises TypeError instead.
    EXPECT_THROW(Json::parse(Value(3)), qw::runtime::TypeError);
}

TEST(Json, DeepNestingDoesNotExhaustTheStack)
{
    // Depth is capped: 512 nested lists read and write back unchanged, while 513 levels raise, and
    // so do 200000 unclosed brackets.
    EXPECT_THROW(Json::parse(Value(std::string(200000, '['))), JsonParserError);
    EXPECT_THROW(Json::parse(Value(std::string(513, '[') + std::string(513, ']'))), JsonParserError);
    Value read = Json::parse(Value(std::string(512, '[') + std::string(512, ']')));
    EXPECT_TRUE(read.isList());
    EXPECT_EQ(Json::generate(read), std::string(512, '[') + std::string(512, ']'));
}

TEST(Json, GeneratesCompactTextInOrder)
{
    Value h = Value::dictionary({{"a", Value::list({1, 2})}, {"b", "x"}});
    EXPECT_EQ(Json::generate(h), R"({"a":[1,2],"b":"x"})");
    EXPECT_EQ(Json::generate(Value::dictionary()), "{}");
    EXPECT_EQ(Json::generate(Value::list()), "[]");
    // Symbols are written as strings, and the output has no spaces and keeps dictionary order.
    EXPECT_EQ(Json::generate(Value::list({Value(), true, false, 2.5, Value::symbol("s")})), R"([null,true,false,2.5,"s"])");

    Value all = Value::dictionary({{"t", "x"}, {"i", 1}, {"y", true}, {"n", false}, {"z", Value()}, {"l", Value::list({1, "a"})}});
    // A dictionary holding each kind of scalar and a list comes back unchanged after a write and a
    // read.
    EXPECT_EQ(Json::parse(Value(Json::generate(all))), all);
}

TEST(Json, GenerateRefusesWhatJsonCannotHold)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Value cyclic = Value::list();
    // The list pushes itself, making a cycle; deep ends up as 601 nested lists, past the 512
    // limit.
    cyclic.asList().push(cyclic);
    Value deep = Value::list();
    for (int i = 0; i < 600; ++i)
        deep = Value::list({deep});
    struct Case {
        Value value;
        std::string message;
    };
    const std::vector<Case> cases = {
        {Value(1), "Invalid top-level type in JSON write"},
        {Value("x"), "Invalid top-level type in JSON write"},
        {Value(), "Invalid top-level type in JSON write"},
        {Value::list({nan}), "Invalid number value (NaN) in JSON write"},
        {Value::list({-inf}), "Invalid number value (infinite) in JSON write"},
        {Value::dictionary({{1, 2}}), "Invalid (non-string) key in JSON dictionary"},
        {Value::list({Value::range(1, 2)}), "Invalid type in JSON write (Range)"},
        {cyclic, "Invalid JSON write: a container holds itself"},
        {deep, "Invalid JSON write: nested more than 512 levels deep"},
    };
    for (const auto& c : cases) {
        try {
            Json::generate(c.value);
            ADD_FAILURE() << c.message;
        } catch (const qw::runtime::ArgumentError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
    // Emptying the list removes the self-reference once the checks are done.
    cyclic.asList().items().clear();
    Value shared = Value::list({1});
    // A list held twice but not inside itself is not a cycle, and it is written out twice.
    EXPECT_EQ(Json::generate(Value::list({shared, shared})), "[[1],[1]]");
}
