/*
 * Tests that runaway recursion raises SystemStackError instead of overflowing the native stack.
 * This covers method dispatch, block calls, and plain native recursion that calls checkStack
 * itself. exercise runs the same steps on the main thread and on a thread with a 512 KiB stack.
 * Afterwards it checks that the runtime still dispatches normally and can recurse 50 levels.
 * SystemStackError must descend from Exception but not from StandardError.
 */
#include <pthread.h>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "RuntimeTestSupport.h"
#include "runtime/Class.h"
#include "runtime/StackGuard.h"
#include "runtime/SystemStackError.h"

using namespace qw::runtime;
using namespace qw::runtime::test;

namespace {

Class& recursiveClass()
{
    // The function-local static defines the class only on the first call, so every test and thread
    // reuses the same methods.
    static Class& c = [] () -> Class& {
        Class& c = rt().defineClass("StackGuardTestRunaway");
        c.define("forever", [](const Call& c) { return c.self.send("forever"); });
        c.define("depth", [](const Call& c) {
            auto n = c.arg(0).asInteger();
            // Each level adds 1 while counting n down to 0, so depth(50) makes 50 nested sends and
            // returns 50.
            return n == 0 ? Value(0) : Value(1) + c.self.send("depth", { Value(n - 1) });
        });
        c.define("ping", answer("pong"));
        return c;
    }();
    return c;
}

// What one thread saw: the runaway message, then whether it still dispatches.
struct Outcome {
    std::string runaway;
    std::string blockRunaway;
    Value afterwards;
    Value fifty;
};

Outcome exercise()
{
    Outcome out;
    Value object = recursiveClass().newInstance();
    out.runaway = messageOf<SystemStackError>([&] { object.send("forever"); });
    // The block reaches itself through the shared_ptr it captures, giving an unbounded block
    // recursion. The capture also forms a reference cycle.
    auto self = std::make_shared<Value>();
    *self = Value::block([self](Args) { return self->call(); });
    out.blockRunaway = messageOf<SystemStackError>([&] { self->call(); });
    *self = Value();  // the block held itself
    // Once the error has unwound the stack, ordinary and moderately deep sends must work again.
    out.afterwards = object.send("ping");
    out.fifty = object.send("depth", { Value(50) });
    return out;
}

// Thread entry point. The caller's Outcome is written here and read only after pthread_join.
void* runOnThread(void* outcome)
{
    *static_cast<Outcome*>(outcome) = exercise();
    return nullptr;
}

// volatile keeps the compiler from proving the recursion endless or removing it.
volatile bool recurse = true;

// A typed recursion that does not dispatch: the guard is its own call.
int typedRecursion(int depth)
{
    checkStack();
    // The volatile 512-byte array makes each level use real stack space. Adding frame[0] after the
    // recursive call keeps the call from becoming a tail call.
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return (recurse ? typedRecursion(depth + 1) : 0) + frame[0];
}

}

TEST(StackGuard, RunawayRecursionRaisesOnTheMainThread)
{
    Outcome out = exercise();
    EXPECT_EQ(out.runaway, "stack level too deep");
    EXPECT_EQ(out.blockRunaway, "stack level too deep");
    EXPECT_EQ(out.afterwards, Value("pong"));
    EXPECT_EQ(out.fifty, Value(50));
    EXPECT_TRUE(SystemStackError::classObject().isSubclassOf(Exception::classObject()));
    EXPECT_FALSE(SystemStackError::classObject().isSubclassOf(rt().classNamed("StandardError")));
}

TEST(StackGuard, RunawayRecursionRaisesOnASmallThread)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // A stack much smaller than the main thread's, so the guard must raise before this smaller
    // stack runs out.
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 512 * 1024), 0);
    Outcome out;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, runOnThread, &out), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(out.runaway, "stack level too deep");
    EXPECT_EQ(out.blockRunaway, "stack level too deep");
    EXPECT_EQ(out.afterwards, Value("pong"));
    EXPECT_EQ(out.fifty, Value(50));
}

TEST(StackGuard, CheckStackStopsATypedRecursion)
{
    // Nothing here dispatches, so the checkStack call in each frame is the only thing that can
    // raise.
    EXPECT_EQ(messageOf<SystemStackError>([] { typedRecursion(0); }), "stack level too deep");
}
