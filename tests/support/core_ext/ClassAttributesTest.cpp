/*
 * Tests the class-attribute helpers of the support library by sending messages through the
 * runtime. It covers class_attribute values that a subclass inherits until it assigns its own, and
 * overrides made on one instance or on a singleton class. It also covers the options that drop
 * instance readers and writers, the release of a replaced value, and the cattr/mattr forms, which
 * keep one class variable shared across a hierarchy. Each test defines classes under names of its
 * own in the shared Runtime::instance().
 */
#include <memory>

#include <gtest/gtest.h>

#include "lib/support/Registration.h"
#include "lib/support/core_ext/ClassAttributes.h"
#include "runtime/Class.h"
#include "runtime/NameError.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "support/TestValues.h"

using namespace qw::support;
using namespace qw::support::test;
using qw::runtime::Class;
using qw::runtime::Runtime;

namespace {

class ClassAttributes : public ::testing::Test {
protected:
    // Registers the support library once for the whole suite, so that class_attribute and the
    // cattr/mattr methods can be sent in every test.
    static void SetUpTestSuite() { registerLibrary(); }
};

// A null super is passed through to defineClass as it is.
Class& defineTestClass(const char* name, Class* super = nullptr) { return Runtime::instance().defineClass(name, super); }

} // namespace

TEST_F(ClassAttributes, InheritedUntilAssigned)
{
    Class& base = defineTestClass("ClassAttrTestBase");
    Class& sub = defineTestClass("ClassAttrTestSub", &base);
    Value b = base.self(), s = sub.self();
    // class_attribute answers the list of names it declared, here one symbol.
    EXPECT_EQ(b.send("class_attribute", { sym("setting") }), list({ sym("setting") }));
    // Before any assignment, the reader gives nil and the predicate gives false.
    EXPECT_EQ(b.send("setting"), Value());
    EXPECT_EQ(b.send("setting?"), Value(false));
    b.send("setting=", { Value(1) });
    EXPECT_EQ(s.send("setting"), Value(1));
    // The writer answers the assigned value. From here the subclass holds its own value, 2, while
    // base keeps 1.
    EXPECT_EQ(s.send("setting=", { Value(2) }), Value(2));
    EXPECT_EQ(s.send("setting"), Value(2));
    EXPECT_EQ(b.send("setting"), Value(1));
    EXPECT_EQ(s.send("setting?"), Value(true));

    // Instances read the class value until they assign their own, so one's 5 stays invisible to
    // other.
    Value one = base.newInstance(), other = base.newInstance(), nilled = base.newInstance();
    EXPECT_EQ(one.send("setting"), Value(1));
    one.send("setting=", { Value(5) });
    EXPECT_EQ(one.send("setting"), Value(5));
    EXPECT_EQ(other.send("setting"), Value(1));
    // Assigning nil still overrides the class's 1, so the reader gives nil and the predicate
    // false.
    nilled.send("setting=", { Value() });
    EXPECT_EQ(nilled.send("setting"), Value());
    EXPECT_EQ(nilled.send("setting?"), Value(false));

    // One object's singleton class: that object reads the value, the others do not.
    Value single = base.newInstance();
    single.send("singleton_class").send("setting=", { Value(3) });
    EXPECT_EQ(single.send("setting"), Value(3));
    EXPECT_EQ(other.send("setting"), Value(1));
    EXPECT_EQ(b.send("setting"), Value(1));
    // The instance writer on single then overrides the singleton-class value, turning 3 into 9.
    single.send("setting=", { Value(9) });
    EXPECT_EQ(single.send("setting"), Value(9));
    // singleton_class? is true for a singleton class and false for the ordinary class base.
    EXPECT_EQ(single.send("singleton_class").send("singleton_class?"), Value(true));
    EXPECT_EQ(b.send("singleton_class?"), Value(false));
}

TEST_F(ClassAttributes, InstanceOptions)
{
    struct Case {
        const char* name;
        Value options;
        bool reader, writer;
    };
    // Each case names an attribute, the options it is declared with, and whether instances get the
    // reader with its ? predicate and the writer. Here instance_accessor switches both off when it
    // is false and also when it is nil.
    Case cases[] = {
        { "plain", dict(), true, true },
        { "no_writer", dict({ { sym("instance_writer"), false } }), true, false },
        { "no_reader", dict({ { sym("instance_reader"), false } }), false, true },
        { "no_accessor", dict({ { sym("instance_accessor"), false } }), false, false },
        { "nil_accessor", dict({ { sym("instance_accessor"), Value() } }), false, false },
    };
    Class& c = defineTestClass("ClassAttrTestOptions");
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The name goes in as a text rather than a symbol, and one class takes all five attributes
        // in turn.
        c.self().send("class_attribute", { Value(k.name), k.options });
        Value object = c.newInstance();
        EXPECT_EQ(object.respondsTo(k.name), k.reader);
        EXPECT_EQ(object.respondsTo(std::string(k.name) + "?"), k.reader);
        EXPECT_EQ(object.respondsTo(std::string(k.name) + "="), k.writer);
    }
    // The class-variable forms switch off only for exactly false.
    c.self().send("cattr_accessor", { sym("kept"), dict({ { sym("instance_accessor"), Value() } }) });
    // A nil instance_accessor leaves cattr_accessor's instance reader in place.
    EXPECT_TRUE(c.newInstance().respondsTo("kept"));
    // instance_reader false removes only the reader, so the instance writer hidden= remains.
    c.self().send("cattr_accessor", { sym("hidden"), dict({ { sym("instance_reader"), false } }) });
    EXPECT_FALSE(c.newInstance().respondsTo("hidden"));
    EXPECT_TRUE(c.newInstance().respondsTo("hidden="));
}

TEST_F(ClassAttributes, AReplacedValueIsReleased)
{
    Class& c = defineTestClass("ClassAttrTestReleased");
    c.self().send("class_attribute", { sym("held") });
    // The weak pointer watches the stored object without keeping it alive, so its expiry shows
    // when the attribute drops its last reference.
    std::weak_ptr<qw::runtime::Object> first;
    {
        // The local Value leaves scope at the closing brace, which leaves the attribute as the
        // only owner.
        Value value = Runtime::instance().objectClass().newInstance();
        first = value.objectPointer();
        c.self().send("held=", { value });
    }
    EXPECT_FALSE(first.expired());
    auto generation = Runtime::instance().generation();
    // Reassigning drops that last reference, so the weak pointer expires at once.
    c.self().send("held=", { Value(2) });
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(Runtime::instance().generation(), generation);  // no method was redefined
}

TEST_F(ClassAttributes, ClassVariableAttributesAreShared)
{
    Class& base = defineTestClass("ClassAttrTestShared");
    Class& sub = defineTestClass("ClassAttrTestSharedSub", &base);
    // cattr_accessor backs count with one class variable, @@count, which base, sub and their
    // instances all share.
    base.self().send("cattr_accessor", { sym("count") });
    EXPECT_EQ(base.self().send("count"), Value());
    // Written through the subclass, the 4 is seen from base and its instances, unlike a
    // class_attribute value.
    sub.self().send("count=", { Value(4) });
    EXPECT_EQ(base.self().send("count"), Value(4));
    EXPECT_EQ(base.newInstance().send("count"), Value(4));
    sub.newInstance().send("count=", { Value(5) });
    EXPECT_EQ(base.classVariable("@@count"), Value(5));

    // The block of cattr_writer sets each name's first value; mattr ignores it.
    int calls = 0;
    // The block counts its calls, so the first declared name gets 1 and the second gets 2.
    auto block = Value::block([&calls](qw::runtime::Args) { return Value(++calls); }, 0);
    base.self().send("cattr_writer", { sym("a"), sym("b") }, block);
    EXPECT_EQ(base.classVariable("@@a"), Value(1));
    EXPECT_EQ(base.classVariable("@@b"), Value(2));
    auto& m = Runtime::instance().defineModule("ClassAttrTestModule");
    m.self().send("mattr_accessor", { sym("level") }, block);
    EXPECT_EQ(m.classVariable("@@level"), Value());
    // Without a block, mattr_writer creates no variable, while cattr_writer still creates @@made.
    m.self().send("mattr_writer", { sym("later") });
    EXPECT_FALSE(m.hasClassVariable("@@later"));
    base.self().send("cattr_writer", { sym("made") });
    EXPECT_TRUE(base.hasClassVariable("@@made"));

    // mattr's instance reader reads the declaring module's variable from any includer.
    m.self().send("level=", { Value("debug") });
    Class& includer = defineTestClass("ClassAttrTestIncluder");
    includer.include(m);
    EXPECT_EQ(includer.newInstance().send("level"), Value("debug"));

    // Each bad name raises NameError: a trailing ?, a leading digit, and a valid line followed by
    // a bad one, so the check covers the whole text and not only its first line.
    for (const char* bad : { "foo?", "1abc", "ok\n1abc" }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(messageOf<qw::runtime::NameError>([&] { base.self().send("cattr_reader", { sym("first"), Value(bad) }); }),
            "invalid attribute name");
        EXPECT_TRUE(base.self().respondsTo("first"));  // declared before the bad name
    }
}
