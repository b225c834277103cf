/*
 * Checks to_param, to_query and the CGI escape and unescape operations, all reached by sending
 * through the runtime. to_param joins list items with slashes and turns dictionaries into sorted,
 * form-escaped key=value pairs, with bracketed names for nesting.
 */
#include <gtest/gtest.h>

#include "lib/support/Registration.h"
#include "lib/support/core_ext/UrlParameters.h"
#include "runtime/ArgumentError.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/SystemStackError.h"
#include "support/TestValues.h"

using namespace qw::support;
using namespace qw::support::test;
using qw::runtime::Runtime;

namespace {

class UrlParameters : public ::testing::Test {
protected:
    // Registers the library once, before any test in the suite, so that the sends below find these
    // operations.
    static void SetUpTestSuite() { registerLibrary(); }
};

} // namespace

TEST_F(UrlParameters, ParamsAndQueries)
{
    struct Case {
        Value value;
        Value expected;
    };
    // Keys are sorted and nil values give "a=". An empty list gives an empty part, so that row
    // starts with "&".
    Case cases[] = {
        { Value(5), Value("5") },
        { Value(), Value() },
        { Value(true), Value(true) },
        { list({ 1, Value(), "a b" }), Value("1//a b") },
        { dict({ { sym("b"), 2 }, { sym("a"), 1 } }), Value("a=1&b=2") },
        { dict({ { sym("q"), "a b&c" } }), Value("q=a+b%26c") },
        { dict({ { sym("a"), Value() } }), Value("a=") },
        { dict({ { sym("a"), true } }), Value("a=true") },
        { dict({ { sym("a"), list({ 1, 2 }) } }), Value("a%5B%5D=1&a%5B%5D=2") },
        { dict({ { sym("a"), dict({ { sym("c"), 2 }, { sym("b"), 1 } }) } }), Value("a%5Bb%5D=1&a%5Bc%5D=2") },
        { dict(), Value("") },
        { dict({ { sym("a"), list() }, { sym("b"), 1 } }), Value("&b=1") },
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.value.inspect());
        EXPECT_EQ(k.value.send("to_param"), k.expected);
    }
    EXPECT_EQ(Value(1).send("to_query", { Value("x y") }), Value("x+y=1"));
    EXPECT_EQ(dict({ { sym("k"), 1 } }).send("to_query", { Value("n") }), Value("n%5Bk%5D=1"));
    EXPECT_THROW(Value(1).send("to_query", { Value() }), qw::runtime::NoMethodError);

    Value looped = dict();
    looped.asDictionary().set(sym("self"), looped);
    // A dictionary that holds itself recurses until SystemStackError; clearing it afterwards
    // removes the self-reference.
    EXPECT_THROW(looped.send("to_param"), qw::runtime::SystemStackError);
    looped.asDictionary().clear();
}

TEST_F(UrlParameters, FormEscaping)
{
    Value cgi = Runtime::instance().classNamed("CGI").self();
    EXPECT_EQ(cgi.send("escape", { Value("a b&c=d/\xC3\xA9~") }), Value("a+b%26c%3Dd%2F%C3%A9%7E"));
    EXPECT_EQ(cgi.send("escape", { Value("-_.") }), Value("-_."));
    // * is escaped, but -, _ and . are not.
    EXPECT_EQ(cgi.send("escape", { Value("*~") }), Value("%2A%7E"));
    struct Case {
        const char* text;
        const char* expected;
    };
    // + becomes a space, and a % not followed by two hex digits is kept as written.
    for (auto [text, expected] : { Case { "a+b%20%41", "a b A" }, Case { "%e2%82%ac", "\xE2\x82\xAC" }, Case { "100%", "100%" },
             Case { "%2", "%2" } }) {
        EXPECT_EQ(cgi.send("unescape", { Value(text) }), Value(expected)) << text;
    }
    EXPECT_EQ(cgi.send("unescape", { Value("%E9"), Value("ISO-8859-1") }), Value("\xC3\xA9"));
    // Each of these decodes to bytes that are not valid UTF-8, so unescape raises ArgumentError.
    for (const char* invalid : { "%FF", "%C0%80", "%ED%A0%80", "%E2%82" }) {
        EXPECT_EQ(messageOf<qw::runtime::ArgumentError>([&] { cgi.send("unescape", { Value(invalid) }); }),
            "invalid byte sequence in UTF-8")
            << invalid;
    }
    EXPECT_EQ(messageOf<qw::runtime::ArgumentError>([&] { cgi.send("unescape", { Value("a"), Value("NO-SUCH") }); }),
        "unknown encoding name - NO-SUCH");
    EXPECT_THROW(cgi.send("escape", { Value() }), qw::runtime::NoMethodError);
    EXPECT_THROW(cgi.send("unescape", { Value(5) }), qw::runtime::NoMethodError);
    EXPECT_EQ(cgi.send("class_variable_get", { sym("@@accept_charset") }), Value("UTF-8"));
}
