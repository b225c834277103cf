/*
 * Checks Garnish::look_in, which finds a key in a table either directly or through a table of
 * deprecated aliases, and the exception it raises for unknown keys.
 */
#include <gtest/gtest.h>

#include "lib/conveniences/Garnish.h"
#include "lib/conveniences/GarnishLog.h"
#include "lib/conveniences/GarnishNotFoundException.h"
#include "runtime/Dictionary.h"
#include "runtime/Module.h"
#include "runtime/StandardError.h"

using namespace qw::conveniences;

TEST(Garnish, LookInFindsKeysThenDeprecatedAliases)
{
    Value table = Value::dictionary({{Value::symbol("red"), 1}, {Value::symbol("old"), 2}});
    Value aliases = Value::dictionary({{Value::symbol("old"), Value::symbol("red")},
                                       {Value::symbol("crimson"), Value::symbol("red")},
                                       {Value::symbol("gone"), Value::symbol("nowhere")}});
    auto& log = GarnishLog::shared();
    log.setSuppress(true);
    // A key found in the table wins without a warning, even when it also has an alias.
    EXPECT_EQ(Garnish::look_in(Value::symbol("old"), table.asDictionary(), &aliases.asDictionary()), Value(2));
    EXPECT_TRUE(log.kept().empty());
    // An alias logs a deprecation warning and looks up its target; a target missing from the table
    // gives nil after the warning. The log is shared, so suppress is switched off again at the
    // end.
    EXPECT_EQ(Garnish::look_in(Value::symbol("crimson"), table.asDictionary(), &aliases.asDictionary()), Value(1));
    EXPECT_TRUE(Garnish::look_in(Value::symbol("gone"), table.asDictionary(), &aliases.asDictionary()).isNil());
    EXPECT_EQ(log.kept(), (std::vector<std::string>{"The symbol :crimson has been deprecated in favor of :red",
                                                    "The symbol :gone has been deprecated in favor of :nowhere"}));
    log.setSuppress(false);
}

TEST(Garnish, UnknownKeysRaiseAnExceptionThatStandardHandlersLetThrough)
{
    Value table = Value::dictionary();
    try {
        try {
            // GarnishNotFoundException is not a StandardError, so the inner handler must not catch
            // it; its message is the key in inspect form.
            Garnish::look_in(Value::symbol("grey"), table.asDictionary());
        } catch (const qw::runtime::StandardError&) {
            ADD_FAILURE() << "caught as a standard error";
        }
        ADD_FAILURE() << "no exception";
    } catch (const GarnishNotFoundException& e) {
        EXPECT_EQ(e.message(), ":grey");
        EXPECT_TRUE(e.isA("GarnishNotFoundException"));
        EXPECT_FALSE(e.isA("StandardError"));
    }
    EXPECT_EQ(Garnish::moduleObject().constant("Version"), Value("1.5.0"));
}
