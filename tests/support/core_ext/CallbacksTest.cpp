/*
 * Checks the CoreExt::Callbacks module through class-level sends. define_callbacks names an event,
 * set_callback and skip_callback edit its chain, reset_callbacks empties it, and run_callbacks
 * runs it around a block. recordClass builds classes whose operations append their names to a log
 * owned by the test, and work() supplies the block, so each case compares the log with the
 * expected order. A chain is compiled into a protected runner method named by
 * Callbacks::runner_name. An edit removes the runner and the next run rebuilds it. Subclasses see
 * the parent's chain plus their own edits.
 */
#include <gtest/gtest.h>

#include "lib/support/Registration.h"
#include "lib/support/core_ext/Callbacks.h"
#include "runtime/Class.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/SystemStackError.h"
#include "support/TestValues.h"

using namespace qw::support;
using namespace qw::support::test;
using qw::runtime::Args;
using qw::runtime::Call;
using qw::runtime::Class;
using qw::runtime::Runtime;

namespace {

class CallbacksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerLibrary(); }
};

// A class including CoreExt::Callbacks whose operations log their names into `log`.
Class& recordClass(const std::string& name, std::vector<std::string>& log, Class* super = nullptr)
{
    auto& rt = Runtime::instance();
    // An empty name makes an anonymous class. Only a root class includes the module; subclasses
    // reach it through their superclass.
    Class& c = name.empty() ? rt.anonymousClass(super) : rt.defineClass(name, super);
    if (!super)
        c.include(Callbacks::module());
    // b1, b2, f1 and f2 return true, while check returns false, which a terminator can treat as a
    // halt.
    for (const char* op : { "b1", "b2", "f1", "f2", "check" }) {
        // log is captured by reference, so these operations may only run while the caller's vector
        // is alive.
        c.define(op, [&log, op](const Call&) {
            log.push_back(op);
            return Value(std::string(op) == "check" ? Value(false) : Value(true));
        });
    }
    // The around operation logs, runs the rest of the chain through its block, then logs again.
    c.define("a1", [&log](const Call& call) {
        log.push_back("A1 starts");
        call.block.call();
        log.push_back("A1 ends");
        return Value();
    });
    // Called with the halting filter when a terminator stops the chain; the argument's text shows
    // which filter stopped it.
    c.define("halted_callback_hook", [&log](const Call& call) {
        log.push_back("halted by " + call.args[0].asText());
        return Value();
    });
    return c;
}

Value work(std::vector<std::string>& log)
{
    // Logs W and returns done, which run_callbacks passes back to its caller.
    return Value::block([&log](Args) {
        log.push_back("W");
        return Value("done");
    });
}

} // namespace

TEST_F(CallbacksTest, OrderOfARun)
{
    std::vector<std::string> log;
    Class& c = recordClass("CallbacksTestOrder", log);
    Value k = c.self();
    k.send("define_callbacks", { sym("save") });
    // With an empty chain the block's value is returned; with no block the result is nil.
    EXPECT_EQ(c.newInstance().send("run_callbacks", { sym("save") }, work(log)), Value("done"));  // no callbacks
    EXPECT_EQ(c.newInstance().send("run_callbacks", { sym("save") }), Value());
    log.clear();
    k.send("set_callback", { sym("save"), sym("before"), sym("b1") });
    k.send("set_callback", { sym("save"), sym("around"), sym("a1") });
    k.send("set_callback", { sym("save"), sym("after"), sym("f1") });
    // With no kind given, the callback is a before callback.
    k.send("set_callback", { sym("save"), sym("b2") });
    k.send("set_callback", { sym("save"), sym("after"), sym("f2") });
    Value record = c.newInstance();
    EXPECT_EQ(record.send("run_callbacks", { sym("save") }, work(log)), Value("done"));
    // Before callbacks run in order, and b2 runs inside the around because it was added after it.
    // After callbacks run newest first (f2 before f1) and also run inside the around.
    EXPECT_EQ(log, (std::vector<std::string> { "b1", "A1 starts", "b2", "W", "f2", "f1", "A1 ends" }));

    // The runner is made once and rebuilt after an edit.
    std::string runner = Callbacks::runner_name(c, sym("save"));
    EXPECT_TRUE(record.respondsTo(runner, true));
    // The runner is protected, so publicSend refuses it, while respondsTo with non-public methods
    // allowed finds it.
    EXPECT_THROW(record.publicSend(runner), qw::runtime::NoMethodError);  // protected
    k.send("skip_callback", { sym("save"), sym("around"), sym("a1") });
    // skip_callback removed the runner; the run below rebuilds it without the around.
    EXPECT_FALSE(record.respondsTo(runner, true));
    log.clear();
    record.send("run_callbacks", { sym("save") }, work(log));
    EXPECT_EQ(log, (std::vector<std::string> { "b1", "b2", "W", "f2", "f1" }));
}

TEST_F(CallbacksTest, HaltingAndSkippingAfterCallbacks)
{
    std::vector<std::string> log;
    Class& c = recordClass("CallbacksTestHalt", log);
    Value k = c.self();
    // The terminator receives each before callback's result and halts on false.
    auto terminator = Value::block([](Args a) { return Value(a[0].isFalse()); }, 1);
    k.send("define_callbacks", { sym("save"), dict({ { sym("terminator"), terminator } }) });
    k.send("set_callback", { sym("save"), sym("check") });
    k.send("set_callback", { sym("save"), sym("b1") });
    k.send("set_callback", { sym("save"), sym("after"), sym("f1") });
    // check halts the chain, so b1 and the block never run. The hook logs :check, the after
    // callback still runs, and run_callbacks returns false.
    EXPECT_EQ(c.newInstance().send("run_callbacks", { sym("save") }, work(log)), Value(false));
    EXPECT_EQ(log, (std::vector<std::string> { "check", "halted by :check", "f1" }));

    log.clear();
    k.send("define_callbacks", { sym("quiet"), dict({ { sym("terminator"), terminator }, { sym("skip_after_callbacks_if_terminated"), true } }) });
    k.send("set_callback", { sym("quiet"), sym("check") });
    k.send("set_callback", { sym("quiet"), sym("after"), sym("f1") });
    EXPECT_EQ(c.newInstance().send("run_callbacks", { sym("quiet") }, work(log)), Value(false));
    // With skip_after_callbacks_if_terminated, the after callback f1 is dropped as well.
    EXPECT_EQ(log, (std::vector<std::string> { "check", "halted by :check" }));

    // An event that was never defined raises NoMethodError both when run and when added to.
    EXPECT_THROW(c.newInstance().send("run_callbacks", { sym("never") }), qw::runtime::NoMethodError);
    EXPECT_THROW(k.send("set_callback", { sym("never"), sym("b1") }), qw::runtime::NoMethodError);
}

TEST_F(CallbacksTest, ConditionsAndSkips)
{
    std::vector<std::string> log;
    Class& c = recordClass("CallbacksTestConditions", log);
    Value k = c.self();
    c.define("yes", [](const Call&) { return Value(true); });
    c.define("no", [](const Call&) { return Value(false); });
    k.send("define_callbacks", { sym("save") });
    // An unless list skips the callback only when every condition is true. b1, with yes and no,
    // runs; b2, with yes and yes, does not.
    k.send("set_callback", { sym("save"), sym("b1"), dict({ { sym("unless"), list({ sym("yes"), sym("no") }) } }) });
    k.send("set_callback", { sym("save"), sym("b2"), dict({ { sym("unless"), list({ sym("yes"), sym("yes") }) } }) });
    k.send("set_callback", { sym("save"), Value("f1"), dict({ { sym("if"), sym("yes") } }) });  // a String names an operation
    k.send("set_callback", { sym("save"), sym("f2") });
    // check returns false, but this event has no terminator, so the chain goes on.
    k.send("set_callback", { sym("save"), sym("check") });
    c.newInstance().send("run_callbacks", { sym("save") });
    // All of these are before callbacks, so they run in the order added, without b2.
    EXPECT_EQ(log, (std::vector<std::string> { "b1", "f1", "f2", "check" }));

    // Skips: with if, the callback runs only while the condition is false; with unless,
    // only while it is true; without options it goes.
    Class& sub = recordClass("CallbacksTestConditionsSub", log, &c);
    Value s = sub.self();
    s.send("skip_callback", { sym("save"), sym("f2"), dict({ { sym("if"), sym("yes") } }) });
    s.send("skip_callback", { sym("save"), Value("f1"), dict({ { sym("unless"), sym("yes") } }) });
    s.send("skip_callback", { sym("save"), sym("check") });
    // Skipping a name that is not in the chain does nothing and raises nothing.
    s.send("skip_callback", { sym("save"), sym("nothing") });
    log.clear();
    sub.newInstance().send("run_callbacks", { sym("save") });
    // f2 never runs because yes is always true, f1 runs because yes is true, and check is gone.
    EXPECT_EQ(log, (std::vector<std::string> { "b1", "f1" }));
    log.clear();
    c.newInstance().send("run_callbacks", { sym("save") });  // the superclass keeps its own
    EXPECT_EQ(log, (std::vector<std::string> { "b1", "f1", "f2", "check" }));
}

TEST_F(CallbacksTest, PrependDuplicatesResetAndSubclasses)
{
    std::vector<std::string> log;
    Class& c = recordClass("CallbacksTestChains", log);
    Value k = c.self();
    k.send("define_callbacks", { sym("save") });
    // A subclass made before the edits still sees them, as its run below shows.
    Class& early = recordClass("CallbacksTestChainsEarly", log, &c);  // made before the edits
    k.send("set_callback", { sym("save"), sym("b1") });
    k.send("set_callback", { sym("save"), sym("b2") });
    k.send("set_callback", { sym("save"), sym("b1") });  // moves to the end
    // prepend puts f1 at the front even though it was added last.
    k.send("set_callback", { sym("save"), sym("f1"), dict({ { sym("prepend"), true } }) });
    c.newInstance().send("run_callbacks", { sym("save") });
    EXPECT_EQ(log, (std::vector<std::string> { "f1", "b2", "b1" }));
    log.clear();
    early.newInstance().send("run_callbacks", { sym("save") });
    EXPECT_EQ(log, (std::vector<std::string> { "f1", "b2", "b1" }));

    // An anonymous subclass runs its own chain, through its own runner.
    Class& anonymous = recordClass("", log, &c);
    anonymous.self().send("set_callback", { sym("save"), sym("after"), sym("f2") });
    log.clear();
    anonymous.newInstance().send("run_callbacks", { sym("save") });
    // The subclass runs the parent's chain with its own after callback added at the end.
    EXPECT_EQ(log, (std::vector<std::string> { "f1", "b2", "b1", "f2" }));
    log.clear();
    c.newInstance().send("run_callbacks", { sym("save") });
    EXPECT_EQ(log, (std::vector<std::string> { "f1", "b2", "b1" }));

    // A reset empties the class; subclasses keep only what they added.
    k.send("reset_callbacks", { sym("save") });
    log.clear();
    c.newInstance().send("run_callbacks", { sym("save") });
    early.newInstance().send("run_callbacks", { sym("save") });
    anonymous.newInstance().send("run_callbacks", { sym("save") });
    // After the reset, only the anonymous subclass's own f2 remains. The early subclass added
    // nothing, so it logs nothing.
    EXPECT_EQ(log, (std::vector<std::string> { "f2" }));
}

TEST_F(CallbacksTest, ObjectFiltersAndConditionsDefineTheirOperationsOnce)
{
    std::vector<std::string> log;
    Class& c = recordClass("CallbacksTestObjects", log);
    Value k = c.self();
    k.send("define_callbacks", { sym("save") });
    Class& observerClass = Runtime::instance().defineClass("CallbacksTestObserver");
    observerClass.define("before", [&log](const Call& call) {
        log.push_back("observer saw " + call.args[0].send("class").inspect());
        return Value(true);
    });
    Class& conditionClass = Runtime::instance().defineClass("CallbacksTestCondition");
    conditionClass.define("before", [](const Call&) { return Value(true); });
    Value observer = observerClass.newInstance();
    // An object filter is called through its `before` method with the record as argument, and an
    // object condition through its own `before`.
    k.send("set_callback", { sym("save"), observer, dict({ { sym("if"), conditionClass.newInstance() } }) });
    auto before = c.instanceMethods(false).size();
    Value record = c.newInstance();
    record.send("run_callbacks", { sym("save") });
    k.send("set_callback", { sym("save"), sym("b1") });  // a new runner; the conditions stay compiled
    record.send("run_callbacks", { sym("save") });
    // Both runs call the observer; the second also runs b1, which was added in between.
    EXPECT_EQ(log, (std::vector<std::string> { "observer saw CallbacksTestObjects", "observer saw CallbacksTestObjects", "b1" }));
    auto generated = c.instanceMethods(false);
    // Across two runs and an edit, the class gained only one instance method: the runner.
    EXPECT_EQ(generated.size(), before + 1);  // the runner only
}

TEST_F(CallbacksTest, ACallbackRunningItsOwnEventRaises)
{
    std::vector<std::string> log;
    Class& c = recordClass("CallbacksTestRunaway", log);
    // `again` runs the same event from inside its own chain and recurses until the runtime raises
    // SystemStackError.
    c.define("again", [](const Call& call) { return call.self.send("run_callbacks", { sym("save") }); });
    c.self().send("define_callbacks", { sym("save") });
    c.self().send("set_callback", { sym("save"), sym("again") });
    EXPECT_THROW(c.newInstance().send("run_callbacks", { sym("save") }), qw::runtime::SystemStackError);
    c.self().send("reset_callbacks", { sym("save") });
    // After a reset the event runs normally, so the failed run does not block later runs.
    EXPECT_EQ(c.newInstance().send("run_callbacks", { sym("save") }, work(log)), Value("done"));
}
