/*
 * Tests Concern, which is added to a module by extending it with Concern::module(). Including one
 * concern into another only records it as a dependency. Including into a class first includes the
 * dependencies, extends the class with each ClassMethods module, and runs each included block with
 * the host. The tests also check that a repeated or inherited include runs nothing, that a concern
 * without ClassMethods or a block acts as a plain include, and that a dependency cycle raises
 * ArgumentError before anything is included.
 */
#include <gtest/gtest.h>

#include "lib/support/Registration.h"
#include "lib/support/core_ext/Concern.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"
#include "support/TestValues.h"

using namespace qw::support;
using namespace qw::support::test;
using qw::runtime::Args;
using qw::runtime::Call;
using qw::runtime::Class;
using qw::runtime::Module;
using qw::runtime::Runtime;

namespace {

class ConcernTest : public ::testing::Test {
protected:
    // Registers the support library once, so that Concern::module() exists for every test.
    static void SetUpTestSuite() { registerLibrary(); }
};

// A concern that logs its steps: its operation, its ClassMethods and its included block.
Module& concern(const std::string& name, std::vector<std::string>& log, bool withBlock = true)
{
    auto& rt = Runtime::instance();
    Module& m = rt.defineModule(name);
    // Extending with Concern::module() turns m into a concern, so including m takes the concern
    // path tested below.
    m.self().send("extend", { Concern::module().self() });
    m.define("from_" + name, [](const Call&) { return Value(true); });
    // The ClassMethods module is defined under the concern's name. The host class answers
    // class_<name> once the concern is included.
    Module& classMethods = rt.defineModule(name + "::ClassMethods");
    classMethods.define("class_" + name, [](const Call&) { return Value(true); });
    if (withBlock) {
        // The block logs the concern name and the host's inspect text, for example "ConcernTestA
        // block in ConcernTestHost". It captures log by reference, so log must outlive every
        // include.
        m.self().send("included", {}, Value::block([&log, name](Args a) {
            log.push_back(name + " block in " + a[0].inspect());
            return Value(name);
        }, 1));
    }
    return m;
}

} // namespace

TEST_F(ConcernTest, DependenciesGoInFirst)
{
    std::vector<std::string> log;
    Module& a = concern("ConcernTestA", log);
    Module& b = concern("ConcernTestB", log);
    b.include(a);  // a concern into a concern: only recorded
    EXPECT_FALSE(b.hasAncestor(a));
    EXPECT_TRUE(log.empty());
    // The dependency is kept in b's @_dependencies instance variable, as a list of module values.
    EXPECT_EQ(b.instanceVariable("@_dependencies"), list({ a.self() }));

    Class& k = Runtime::instance().defineClass("ConcernTestHost");
    k.include(b);
    // Including b into the host runs a's block before b's, because dependencies go in first.
    EXPECT_EQ(log, (std::vector<std::string> { "ConcernTestA block in ConcernTestHost", "ConcernTestB block in ConcernTestHost" }));
    std::vector<std::string> order;
    for (Module* m : k.ancestors())
        order.push_back(m->name());
    // The first three ancestors are the host, then b, then a, which shows a was included before b.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3), (std::vector<std::string> { "ConcernTestHost", "ConcernTestB", "ConcernTestA" }));
    Value host = k.self();
    EXPECT_EQ(host.send("class_ConcernTestA"), Value(true));
    EXPECT_EQ(host.send("class_ConcernTestB"), Value(true));
    EXPECT_EQ(k.newInstance().send("from_ConcernTestA"), Value(true));

    // A second include, or one into a subclass, does nothing.
    log.clear();
    // append_features answers false when the host already has the concern.
    EXPECT_EQ(b.self().send("append_features", { host }), Value(false));
    k.include(b);
    Class& sub = Runtime::instance().defineClass("ConcernTestHostSub", &k);
    sub.include(b);
    EXPECT_TRUE(log.empty());

    // Without ClassMethods or block it is a plain include answering nil; a second
    // included block replaces the first.
    Module& plain = Runtime::instance().defineModule("ConcernTestPlain");
    plain.self().send("extend", { Concern::module().self() });
    Class& other = Runtime::instance().defineClass("ConcernTestOther");
    // With no ClassMethods and no block, append_features includes plain and answers nil.
    EXPECT_EQ(plain.self().send("append_features", { other.self() }), Value());
    EXPECT_TRUE(other.hasAncestor(plain));
    plain.self().send("included", {}, Value::block([&log](Args) { log.push_back("first"); return Value(); }, 1));
    plain.self().send("included", {}, Value::block([&log](Args) { log.push_back("second"); return Value(); }, 1));
    Runtime::instance().defineClass("ConcernTestThird").include(plain);
    EXPECT_EQ(log, (std::vector<std::string> { "second" }));
}

TEST_F(ConcernTest, ACycleOfDependenciesIncludesNothing)
{
    std::vector<std::string> log;
    Module& x = concern("ConcernTestX", log);
    Module& y = concern("ConcernTestY", log);
    x.include(y);
    y.include(x);
    Class& k = Runtime::instance().defineClass("ConcernTestCycleHost");
    // x and y depend on each other. The include raises ArgumentError, and the checks that follow
    // show nothing was included and no block ran.
    EXPECT_THROW(k.include(x), qw::runtime::ArgumentError);
    EXPECT_FALSE(k.hasAncestor(x));
    EXPECT_FALSE(k.hasAncestor(y));
    EXPECT_TRUE(log.empty());
}
