/*
 * Tests constantize and safe_constantize against a Planning module whose classes are set up once
 * per suite. constantize walks a ::-separated path from the top level and raises NameError for a
 * missing or malformed name; safe_constantize turns that error into nil but lets other errors
 * through.
 */
#include <gtest/gtest.h>

#include "lib/support/inflection/Constantize.h"
#include "runtime/NameError.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

using namespace qw::support;
using qw::runtime::Runtime;
using qw::runtime::Value;

namespace {

class Constantize : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto& rt = Runtime::instance();
        rt.defineModule("Planning");
        rt.defineClass("Planning::Session");
        auto& base = rt.defineClass("Planning::Base");
        base.setConstant("LIMIT", Value(5));
        // Derived inherits from Base, so LIMIT can be reached through Derived.
        rt.defineClass("Planning::Derived", &rt.classNamed("Planning::Base"));
    }

    static Value named(const char* path) { return Runtime::instance().classNamed(path).self(); }
};

// Checks both forms at once: constantize must raise NameError with exactly this message, and
// safe_constantize must answer nil for the same path.
void expectNameError(const char* path, const char* message)
{
    try {
        constantize(path);
        ADD_FAILURE() << path;
    } catch (const qw::runtime::NameError& e) {
        EXPECT_EQ(e.message(), message);
    }
    EXPECT_TRUE(safe_constantize(path).isNil()) << path;
}

} // namespace

TEST_F(Constantize, FindsClassesAndModulesByPath)
{
    const Value object = Runtime::instance().objectClass().self();
    // An empty path and a bare :: both resolve to Object itself.
    EXPECT_TRUE(constantize("").identical(object));
    EXPECT_TRUE(constantize("::").identical(object));
    EXPECT_TRUE(constantize("Planning::Session").identical(named("Planning::Session")));
    EXPECT_TRUE(constantize("::Planning::Session").identical(named("Planning::Session")));
    EXPECT_TRUE(safe_constantize("Planning").identical(Runtime::instance().moduleNamed("Planning").self()));
    // Inherited constants are found through the class.
    EXPECT_EQ(constantize("Planning::Derived::LIMIT"), Value(5));
}

TEST_F(Constantize, RefusesMissingInvalidAndTopLevelNames)
{
    expectNameError("Missing", "uninitialized constant Missing");
    expectNameError("Planning::Missing", "uninitialized constant Planning::Missing");
    // The message names the first segment that fails, not the whole path.
    expectNameError("Missing::Session", "uninitialized constant Missing");
    expectNameError("planning", "wrong constant name planning");
    // String is a top-level name, which Planning reaches only through the top level.
    expectNameError("Planning::String", "uninitialized constant Planning::String");
}

TEST_F(Constantize, SafeFormPassesOtherErrorsThrough)
{
    // LIMIT holds 5, not a class or module, so looking a name up inside it raises TypeError, and
    // the safe form does not catch that.
    EXPECT_THROW(safe_constantize("Planning::Base::LIMIT::Other"), qw::runtime::TypeError);
}
