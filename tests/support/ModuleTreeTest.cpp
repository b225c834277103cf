/*
 * Checks two library features through message sends. The first is DescendantsTracker, which, once
 * extended into a class, records each subclass as it is defined. The second is the module
 * introspection methods that describe namespaces, reachability, local constants and singleton
 * classes. Each case defines classes and modules in the shared runtime under its own names. The
 * tracker keeps its records across classes until `clear` is sent, which the first case does at its
 * end.
 */
#include <gtest/gtest.h>

#include "lib/support/Registration.h"
#include "lib/support/core_ext/DescendantsTracker.h"
#include "lib/support/ModuleIntrospection.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"
#include "support/TestValues.h"

using namespace qw::support;
using namespace qw::support::test;
using qw::runtime::Call;
using qw::runtime::Class;
using qw::runtime::Runtime;

namespace {

class ModuleTree : public ::testing::Test {
protected:
    // Registers the library once per suite, so the tracker and introspection methods answer.
    static void SetUpTestSuite() { registerLibrary(); }
};

Class& defineClass(const char* name, Class* super = nullptr) { return Runtime::instance().defineClass(name, super); }

} // namespace

TEST_F(ModuleTree, DescendantsInRegistrationOrder)
{
    Class& a = defineClass("TrackerTestA");
    // Extending only `a` is enough; the subclasses defined below are recorded because they descend
    // from it.
    a.self().send("extend", { DescendantsTracker::module().self() });
    EXPECT_EQ(a.self().send("descendants"), list());
    Value direct = a.self().send("direct_descendants");
    Class& b = defineClass("TrackerTestB", &a);
    Class& c = defineClass("TrackerTestC", &a);
    Class& d = defineClass("TrackerTestD", &b);
    Class& e = defineClass("TrackerTestE", &d);
    Class& f = defineClass("TrackerTestF", &c);
    // Descendants come in the order the classes were defined (B, C, D, E, F), not grouped by depth
    // or by branch.
    EXPECT_EQ(a.self().send("descendants"), list({ b.self(), c.self(), d.self(), e.self(), f.self() }));
    EXPECT_EQ(a.self().send("direct_descendants"), list({ b.self(), c.self() }));
    // The list taken before any subclass existed is a separate empty list and does not grow.
    EXPECT_EQ(direct, list());  // taken before any subclass: a new empty list
    // Once the class has direct subclasses, the answer is the tracker's own list. It grows when G
    // is defined: size 3, with G at index 2.
    Value live = a.self().send("direct_descendants");
    Class& g = defineClass("TrackerTestG", &a);
    ASSERT_EQ(live.asList().size(), 3u);
    EXPECT_EQ(live.asList()[2], g.self());
    EXPECT_EQ(e.self().send("descendants"), list());

    // The next inherited hook up the chain already sees the registration.
    Value seen;
    // A private class method named inherited overrides the hook. Calling super first lets the
    // tracker record the new class before this code reads the list.
    a.defineClassMethod("inherited", [&seen](const Call& call) {
        Value result = call.super();
        seen = DescendantsTracker::direct_descendants(call.selfAs<Class>());
        return result;
    }, qw::runtime::Visibility::Private);
    Class& h = defineClass("TrackerTestH", &b);
    // Defining H under B runs the hook on B, so seen holds B's direct subclasses, which already
    // include H after D.
    EXPECT_EQ(seen, list({ d.self(), h.self() }));

    Value tracker = DescendantsTracker::module().self();
    // clear drops the records of every class, not only those of a.
    tracker.send("clear");
    EXPECT_EQ(a.self().send("descendants"), list());
    // The module itself also answers descendants for a class given as argument.
    EXPECT_EQ(tracker.send("descendants", { b.self() }), list());
}

TEST_F(ModuleTree, NamespaceQuestions)
{
    auto& rt = Runtime::instance();
    auto& outer = rt.defineModule("IntroTestOuter");
    auto& inner = rt.defineModule("IntroTestOuter::Inner");
    auto& leaf = rt.defineClass("IntroTestOuter::Inner::Leaf");
    Value object = rt.objectClass().self();
    // parent_name is the name without its last segment; parents walks outward and ends at Object.
    EXPECT_EQ(leaf.self().send("parent_name"), Value("IntroTestOuter::Inner"));
    EXPECT_EQ(leaf.self().send("parent"), inner.self());
    EXPECT_EQ(leaf.self().send("parents"), list({ inner.self(), outer.self(), object }));
    // A top-level module has no parent name, but its parent list is just Object.
    EXPECT_EQ(outer.self().send("parent_name"), Value());
    EXPECT_EQ(outer.self().send("parents"), list({ object }));
    EXPECT_EQ(leaf.self().send("reachable?"), Value(true));

    Value anonymous = rt.classNamed("Module").self().send("new");
    EXPECT_EQ(anonymous.send("anonymous?"), Value(true));
    EXPECT_EQ(anonymous.send("parent_name"), Value());
    // Without a name, the parent falls back to Object.
    EXPECT_EQ(anonymous.send("parent"), object);
    EXPECT_EQ(anonymous.send("parents"), list({ object }));
    EXPECT_EQ(anonymous.send("reachable?"), Value(false));
    inner.setConstant("Named", anonymous);
    EXPECT_EQ(anonymous.send("parent_name"), Value());  // the first answer is kept
    EXPECT_EQ(anonymous.send("anonymous?"), Value(false));

    // Reassigned or removed: no longer reachable.
    Value replaced = rt.classNamed("Module").self().send("new");
    // Assigning a second value to the same constant leaves the first module unreachable.
    outer.setConstant("Swapped", replaced);
    outer.setConstant("Swapped", rt.classNamed("Module").self().send("new"));
    EXPECT_EQ(replaced.send("reachable?"), Value(false));
    // Removing the constant makes the module unreachable, even though it keeps its name.
    outer.self().send("remove_const", { sym("Inner") });
    EXPECT_EQ(inner.self().send("reachable?"), Value(false));

    Class& base = rt.defineClass("IntroTestBase");
    base.setConstant("FROM_BASE", Value(1));
    Class& sub = rt.defineClass("IntroTestSub", &base);
    sub.setConstant("OWN", Value(2));
    // Constants inherited from the superclass are left out.
    EXPECT_EQ(sub.self().send("local_constants"), list({ sym("OWN") }));

    // An object's class_eval works in its singleton class; metaclass answers that class.
    Value thing = base.newInstance();
    // The block receives the singleton class, so define_method there adds a method to this one
    // object only.
    thing.send("class_eval", {}, Value::block([](qw::runtime::Args a) {
        return a[0].send("define_method", { sym("only_here") }, Value::block([](qw::runtime::Args) { return Value(7); }, 1));
    }, 1));
    EXPECT_EQ(thing.send("only_here"), Value(7));
    EXPECT_FALSE(base.newInstance().respondsTo("only_here"));
    EXPECT_EQ(thing.send("metaclass"), thing.send("singleton_class"));
}
