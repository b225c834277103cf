/*
 * Exercises the class method `delegate`, which defines instance methods on a holder class that
 * forward to a target. The target can be named by a method, an instance or class variable, a
 * constant, a dotted method path or self. fixture() builds a client class whose replies show what
 * arrived, plus a holder class with a private reader of @client. Each test passes its own holder
 * name so its definitions stay apart. The cases cover forwarding of arguments and blocks,
 * prefixes, lookup of the target on each call, nil and false targets, declaration errors, and
 * self-delegation that never ends.
 */
#include <gtest/gtest.h>

#include "lib/support/Registration.h"
#include "lib/support/Delegation.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"
#include "runtime/SystemStackError.h"
#include "support/TestValues.h"

using namespace qw::support;
using namespace qw::support::test;
using qw::runtime::Call;
using qw::runtime::Class;
using qw::runtime::Runtime;

namespace {

class Delegation : public ::testing::Test {
protected:
    // Runs once before the suite's tests, so `delegate` and the other library methods exist on
    // classes.
    static void SetUpTestSuite() { registerLibrary(); }
};

// A client with a name and an address whose city is "Oslo"; a holder of one.
struct Fixture {
    Class& client;
    Class& holder;
    Value clientObject;
};

// Returns references into the runtime's classes plus one client instance. The holder gets a fresh
// name per test, while the client class name is the same in every test.
Fixture fixture(const char* holderName)
{
    auto& rt = Runtime::instance();
    Class& client = rt.defineClass("DelegationTestClient");
    // The reply ends with the number of arguments received, so callers can see how many were
    // forwarded.
    client.define("name", [](const Call& c) { return Value("Ann" + std::to_string(c.args.size())); });
    // Returns the first argument, or nil when there is none, together with the block's result for
    // the argument 2. This shows whether both the arguments and the block arrive.
    client.define("echo", [](const Call& c) { return Value::list({ c.args.empty() ? Value() : c.args[0], c.block.call({ Value(2) }) }); });
    client.define("address", [](const Call&) {
        Value address = Runtime::instance().objectClass().newInstance();
        // The address is a plain object with a singleton `city`, so a dotted target has to send
        // messages at run time.
        address.send("define_singleton_method", { sym("city") }, Value::block([](qw::runtime::Args) { return Value("Oslo"); }, 1));
        return address;
    });
    // Raises NoMethodError from inside the target; used to check that the forwarding method does
    // not reword errors.
    client.define("broken", [](const Call& c) { return c.self.send("missing_inside"); });
    Class& holder = rt.defineClass(holderName);
    // The reader is private, so a :client target works through a method the holder calls on
    // itself.
    holder.define("client", [](const Call& c) { return c.self.send("instance_variable_get", { sym("@client") }); }, qw::runtime::Visibility::Private);
    return { client, holder, client.newInstance() };
}

} // namespace

TEST_F(Delegation, TargetsAndNames)
{
    auto f = fixture("DelegationTestHolder");
    Value h = f.holder.self();
    // The options come last, as a hash; one call may list several names that share a target.
    h.send("delegate", { sym("name"), sym("echo"), sym("broken"), dict({ { sym("to"), sym("client") } }) });
    // prefix: true reuses the target name, giving client_name.
    h.send("delegate", { sym("name"), dict({ { sym("to"), sym("client") }, { sym("prefix"), true } }) });
    // A string target starting with @ reads the instance variable directly. A string prefix
    // replaces the target name, giving customer_name.
    h.send("delegate", { sym("name"), dict({ { sym("to"), Value("@client") }, { sym("prefix"), Value("customer") } }) });
    // A dotted string is followed step by step: city calls client, then address on its result,
    // then city on that.
    h.send("delegate", { sym("city"), dict({ { sym("to"), Value("client.address") } }) });
    h.send("delegate", { sym("inspect"), dict({ { sym("to"), sym("self") }, { sym("prefix"), Value("me") } }) });
    f.holder.setConstant("DEFAULT", f.clientObject);
    // The constant is set on the holder class before the forwarding method is ever called.
    h.send("delegate", { sym("name"), dict({ { sym("to"), sym("DEFAULT") }, { sym("prefix"), Value("default") } }) });
    f.holder.setClassVariable("@@shared", f.clientObject);
    // The return value lists the names as given, not the prefixed method that is actually defined
    // (here shared_name).
    EXPECT_EQ(h.send("delegate", { sym("name"), dict({ { sym("to"), Value("@@shared") }, { sym("prefix"), Value("shared") } }) }),
        list({ sym("name") }));

    Value holder = f.holder.newInstance();
    holder.send("instance_variable_set", { sym("@client"), f.clientObject });
    // Two arguments are forwarded, so the reply ends in 2. The prefixed calls below forward none
    // and end in 0.
    EXPECT_EQ(holder.send("name", { Value(1), Value(2) }), Value("Ann2"));
    // The block receives 2 and multiplies it by 5, so the second element is 10.
    EXPECT_EQ(holder.send("echo", { Value(1) }, Value::block([](qw::runtime::Args a) { return a[0] * Value(5); }, 1)),
        list({ Value(1), Value(10) }));
    EXPECT_EQ(holder.send("client_name"), Value("Ann0"));
    EXPECT_EQ(holder.send("customer_name"), Value("Ann0"));
    EXPECT_EQ(holder.send("city"), Value("Oslo"));
    EXPECT_EQ(holder.send("me_inspect"), Value(holder.inspect()));
    EXPECT_EQ(holder.send("default_name"), Value("Ann0"));
    EXPECT_EQ(holder.send("shared_name"), Value("Ann0"));
    // An error inside a real target passes unchanged; the target is looked up each call.
    EXPECT_EQ(messageOf<qw::runtime::NoMethodError>([&] { holder.send("broken"); }).substr(0, 33), "undefined method `missing_inside'");
    holder.send("instance_variable_set", { sym("@client"), Value() });
    // With @client nil, the forwarding method raises RuntimeError. The message names the holder's
    // method, the target expression and the holder's inspect text.
    EXPECT_EQ(messageOf<qw::runtime::RuntimeError>([&] { holder.send("name"); }),
        holder.toText() + "#name delegated to client.name, but client is nil: " + holder.inspect());
    // The prefixed method names itself as client_name but still reports client.name as the
    // forwarded call.
    EXPECT_EQ(messageOf<qw::runtime::RuntimeError>([&] { holder.send("client_name"); }),
        holder.toText() + "#client_name delegated to client.name, but client is nil: " + holder.inspect());
}

TEST_F(Delegation, AllowNil)
{
    auto f = fixture("DelegationTestNil");
    Value h = f.holder.self();
    h.send("delegate", { sym("name"), sym("to_s"), dict({ { sym("to"), sym("client") }, { sym("allow_nil"), true } }) });
    Value holder = f.holder.newInstance();
    // nil has no `name`, so allow_nil answers nil. nil does have to_s, so that call goes through
    // and returns "".
    EXPECT_EQ(holder.send("name"), Value());
    EXPECT_EQ(holder.send("to_s"), Value(""));
    // A false target is called only when it answers the name, and its error is its own.
    holder.send("instance_variable_set", { sym("@client"), false });
    EXPECT_EQ(holder.send("name"), Value());
    // to_s reaches false itself and returns its text.
    EXPECT_EQ(holder.send("to_s"), Value("false"));
}

TEST_F(Delegation, DeclarationErrorsAndRunawayDelegation)
{
    auto f = fixture("DelegationTestErrors");
    Value h = f.holder.self();
    const std::string needsTarget =
        "Delegation needs a target. Supply an options hash with a :to key as the last argument (e.g. delegate :hello, to: :greeter).";
    // Without an options hash, the last symbol is not taken as a target. The next check shows that
    // no method was defined.
    EXPECT_EQ(messageOf<qw::runtime::ArgumentError>([&] { h.send("delegate", { sym("a"), sym("b") }); }), needsTarget);
    EXPECT_FALSE(f.holder.newInstance().respondsTo("a"));
    // A :to key whose value is nil counts as missing.
    EXPECT_EQ(messageOf<qw::runtime::ArgumentError>([&] { h.send("delegate", { sym("a"), dict({ { sym("to"), Value() } }) }); }), needsTarget);
    // Only a symbol key is recognised; a string "to" key fails in the same way.
    EXPECT_EQ(messageOf<qw::runtime::ArgumentError>([&] { h.send("delegate", { sym("a"), dict({ { Value("to"), sym("x") } }) }); }), needsTarget);
    // Variables and constants have no method name to build a prefix from, so prefix: true is
    // refused for all three forms.
    for (const char* target : { "@client", "@@count", "Config" }) {
        SCOPED_TRACE(target);
        EXPECT_EQ(messageOf<qw::runtime::ArgumentError>([&] {
            h.send("delegate", { sym("a"), dict({ { sym("to"), Value(target) }, { sym("prefix"), true } }) });
        }), "Can only automatically set the delegation prefix when delegating to a method.");
    }
    // loop forwards to self.loop, which is the same method, so it recurses until the runtime
    // raises SystemStackError.
    h.send("delegate", { sym("loop"), dict({ { sym("to"), sym("self") } }) });
    EXPECT_EQ(messageOf<qw::runtime::SystemStackError>([&] { f.holder.newInstance().send("loop"); }), "stack level too deep");
}
