/*
 * Checks that Casts::cast_to_type turns a value into the kind named by a column type symbol, and
 * that casts it cannot make raise. The first test runs a table of type name, input and expected
 * result through one loop. The second checks which error each bad input gives and, for
 * ArgumentError, its exact message.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/conveniences/JsonParserError.h"
#include "lib/model/Casts.h"
#include "runtime/ArgumentError.h"
#include "runtime/NoMethodError.h"

using qw::model::Casts;
using qw::runtime::Value;

TEST(Casts, ValuesTakeTheKindOfTheirColumn)
{
    struct Case {
        const char* type;
        Value value;
        Value expected;
    };
    // The table holds these rules: text read as an integer or float keeps only its leading number
    // and gives 0 when there is none ("  -7 apples" gives -7). A float read as an integer drops
    // its fraction toward zero, so -1.9 gives -1. Text read as a boolean is true where a line
    // starts with "true" in any case, as "no\ntrue" shows, but " true", "yes" and "2" give false.
    const std::vector<Case> cases = {
        { "string", 12, "12" },
        { "string", 2.5, "2.5" },
        { "string", 3.0, "3.0" },
        { "text", Value::symbol("done"), "done" },
        { "string", true, "true" },
        { "string", Value(), Value() },
        { "integer", "12", 12 },
        { "integer", "12abc", 12 },
        { "int", "  -7 apples", -7 },
        { "integer", "abc", 0 },
        { "integer", "", 0 },
        { "integer", 1.9, 1 },
        { "integer", -1.9, -1 },
        { "belongs_to_id", "4", 4 },
        { "integer", Value(), Value() },
        { "float", "2.5kg", 2.5 },
        { "double", "abc", 0.0 },
        { "float", 3, 3.0 },
        // A time gives its seconds since 1970: whole ones rounded down, or with the fraction.
        { "integer", Value(qw::runtime::Time::from_nanoseconds(-500'000'000, qw::runtime::Time::Kind::Utc)), -1 },
        { "integer", Value(qw::runtime::Time::utc(1970, 1, 2, 0, 0, 1)), 86401 },
        { "float", Value(qw::runtime::Time::from_nanoseconds(1'500'000'000, qw::runtime::Time::Kind::Utc)), 1.5 },
        { "double", Value(qw::runtime::Time::from_nanoseconds(-500'000'000, qw::runtime::Time::Kind::Utc)), -0.5 },
        { "boolean", Value(), false },
        { "bool", false, false },
        { "boolean", 2, true },
        { "boolean", 0, false },
        { "boolean", "2", false },
        { "boolean", "TRUE", true },
        { "boolean", "True story", true },
        { "boolean", "no\ntrue", true },
        { "boolean", " true", false },
        { "boolean", "yes", false },
        { "array", Value::dictionary({ { "a", 1 } }), Value::list({ Value::list({ "a", 1 }) }) },
        { "array", 5, Value::list({ 5 }) },
        { "hash", "[1, 2]", Value::list({ 1, 2 }) },
        { "hash", "{\"a\": 1}", Value::dictionary({ { "a", 1 } }) },
        { "hash", 5, 5 },
        { "date", 86400, Value(qw::runtime::Time::utc(1970, 1, 2)) },
        { "datetime", 2.5, 2.5 },
        { "time", "due 2015-03-12", Value(qw::runtime::Time::local(2015, 3, 12)) },
        { "date", Value(qw::runtime::Time::utc(2020, 1, 1)), Value(qw::runtime::Time::utc(2020, 1, 1)) },
        { "decimal", Value(), Value() },
    };
    // A result passes when eql matches the expected value, or when it is a time that == the
    // expected one.
    for (const auto& c : cases) {
        Value cast = Casts::cast_to_type("field", Value::symbol(c.type), c.value);
        // The message names the type, the input and the result, so a failing row can be found in
        // the table.
        EXPECT_TRUE(cast.eql(c.expected) || (cast.isTime() && cast == c.expected)) << c.type << " " << c.value.inspect() << " gave " << cast.inspect();
    }
}

TEST(Casts, ValuesThatCannotBeCastRaise)
{
    try {
        Casts::cast_to_type("score", Value::symbol("decimal"), 1);
        FAIL();
    } catch (const qw::runtime::ArgumentError& error) {
        // The message gives the field name first, then the type that refused.
        EXPECT_STREQ(error.what(), "type score : decimal is not possible to cast.");
    }
    try {
        // A boolean cast takes 2 and 0 but raises on 1.5.
        Casts::cast_to_type("done", Value::symbol("boolean"), 1.5);
        FAIL();
    } catch (const qw::runtime::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "type done : boolean is not possible to cast.");
    }
    // A type given as text names no cast.
    EXPECT_THROW(Casts::cast_to_type("day", Value("string"), "x"), qw::runtime::ArgumentError);
    // Inputs with no conversion for the type raise NoMethodError rather than ArgumentError.
    EXPECT_THROW(Casts::cast_to_type("ordr", Value::symbol("integer"), true), qw::runtime::NoMethodError);
    EXPECT_THROW(Casts::cast_to_type("ordr", Value::symbol("float"), Value::list()), qw::runtime::NoMethodError);
    // Malformed JSON for a hash column raises the parser's own error.
    EXPECT_THROW(Casts::cast_to_type("settings", Value::symbol("hash"), "{oops"), qw::conveniences::JsonParserError);
}
