/*
 * Checks the built-in error hierarchy. Each C++ error type reports its runtime class and
 * superclass, and only types under StandardError are caught by a StandardError handler. The rescue
 * helper emulates a plain handler nested inside a catch-all one and records which of the two
 * caught the throw. The second test defines error classes at run time and expects Exception::raise
 * to throw the nearest built-in C++ type, while errorClass() still names the run-time class.
 */
#include <functional>

#include <gtest/gtest.h>

#include "runtime/ArgumentError.h"
#include "runtime/IndexError.h"
#include "runtime/KeyError.h"
#include "runtime/NoMethodError.h"
#include "runtime/RangeError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"
#include "runtime/TypeError.h"
#include "runtime/ZeroDivisionError.h"

using namespace qw::runtime;

namespace {

// What a plain handler (StandardError) and a handler for everything see of a thrown error.
struct Caught {
    // Name of the runtime class from errorClass(), not of the C++ type.
    std::string className;
    std::string message;
    // True when the inner StandardError handler caught the error; stays false if the outer handler
    // did or nothing was thrown.
    bool byStandardHandler = false;
};

// The inner catch takes StandardError and its subclasses first; anything else derived from
// Exception falls to the outer catch. If f throws nothing, the default Caught with empty strings
// comes back.
Caught rescue(const std::function<void()>& f)
{
    Caught caught;
    try {
        try {
            f();
        } catch (const StandardError& e) {
            caught = { e.errorClass().name(), e.message(), true };
        }
    } catch (const Exception& e) {
        caught = { e.errorClass().name(), e.message(), false };
    }
    return caught;
}

}

TEST(Errors, EachErrorHasItsClassAndOnlyStandardErrorsReachThePlainHandler)
{
    struct Case {
        std::function<void()> raise;
        const char* className;
        const char* superclassName;
        bool standard;
    };
    const Case cases[] = {
        { [] { throw Exception("e"); }, "Exception", "Object", false },
        { [] { throw StandardError("e"); }, "StandardError", "Exception", true },
        { [] { throw ArgumentError("e"); }, "ArgumentError", "StandardError", true },
        { [] { throw NameError("e"); }, "NameError", "StandardError", true },
        { [] { throw NoMethodError("e"); }, "NoMethodError", "NameError", true },
        { [] { throw TypeError("e"); }, "TypeError", "StandardError", true },
        { [] { throw IndexError("e"); }, "IndexError", "StandardError", true },
        { [] { throw KeyError("e"); }, "KeyError", "IndexError", true },
        { [] { throw ZeroDivisionError("e"); }, "ZeroDivisionError", "StandardError", true },
        { [] { throw RuntimeError("e"); }, "RuntimeError", "StandardError", true },
        { [] { throw RangeError("e"); }, "RangeError", "StandardError", true },
    };
    for (const auto& c : cases) {
        Caught caught = rescue(c.raise);
        EXPECT_EQ(caught.className, c.className);
        EXPECT_EQ(caught.message, "e");
        EXPECT_EQ(caught.byStandardHandler, c.standard) << c.className;
        // The superclass is read from the runtime class table, so the C++ hierarchy and the
        // runtime one must agree for every row.
        EXPECT_EQ(Runtime::instance().classNamed(c.className).superclass()->name(), c.superclassName);
    }
}

TEST(Errors, ClassesDefinedAtRunTimeRaiseAsTheirNearestBuiltInError)
{
    auto& rt = Runtime::instance();
    Class& notFound = rt.defineClass("ErrorsTestNotFound", &Exception::classObject());
    // notFound derives from Exception directly, so no StandardError handler catches it.
    Caught caught = rescue([&] { Exception::raise(notFound, ":missing"); });
    EXPECT_EQ(caught.className, "ErrorsTestNotFound");
    EXPECT_EQ(caught.message, ":missing");
    EXPECT_FALSE(caught.byStandardHandler);

    Class& lookup = rt.defineClass("ErrorsTestLookupError", &KeyError::classObject());
    try {
        Exception::raise(lookup, "no such key");
        ADD_FAILURE();
    } catch (const KeyError& e) {
        EXPECT_TRUE(e.isA(lookup));
        EXPECT_TRUE(e.isA("IndexError"));
        EXPECT_TRUE(e.isA("StandardError"));
        EXPECT_FALSE(e.isA("ArgumentError"));
        // An unknown class name answers false instead of raising.
        EXPECT_FALSE(e.isA("NoSuchClass"));
    }
    // Raising with a class outside Exception raises TypeError.
    EXPECT_THROW(Exception::raise(rt.objectClass(), "x"), TypeError);
}
