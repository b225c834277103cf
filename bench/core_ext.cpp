// Callback runs and class-attribute reads against a plain call by name.
#include <benchmark/benchmark.h>

#include "lib/support/Registration.h"
#include "lib/support/core_ext/Callbacks.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

using namespace qw::runtime;

namespace {

Value sym(const char* name) { return Value::symbol(name); }

Class& recordClass()
{
    // A function-local static, built by the lambda only on the first call: the library
    // registration and the class definition happen once, however many benchmarks call recordClass.
    static Class& c = [] () -> Class& {
        qw::support::registerLibrary();
        Class& c = Runtime::instance().defineClass("BenchCallbackRecord");
        c.include(qw::support::Callbacks::module());
        // Six methods that all return true; a1, set below as the around callback, also calls the
        // block it receives.
        for (const char* op : { "b1", "b2", "f1", "f2", "a1", "plain" }) {
            c.define(op, [op](const Call& call) {
                if (std::string(op) == "a1")
                    call.block.call();
                return Value(true);
            });
        }
        Value k = c.self();
        k.send("define_callbacks", { sym("save") });
        k.send("set_callback", { sym("save"), sym("b1") });
        k.send("set_callback", { sym("save"), sym("around"), sym("a1") });
        k.send("set_callback", { sym("save"), sym("after"), sym("f1") });
        // b2's condition names plain, which returns true on every call.
        k.send("set_callback", { sym("save"), sym("b2"), Value::dictionary({ { sym("if"), sym("plain") } }) });
        k.send("set_callback", { sym("save"), sym("after"), sym("f2") });
        // The class attribute that BM_ClassAttributeRead reads, set to 1.
        k.send("class_attribute", { sym("setting") });
        k.send("setting=", { Value(1) });
        return c;
    }();
    return c;
}

// The first run compiles the chain into the runner; every edit throws it away.
void BM_RunCallbacksFirstRun(benchmark::State& state)
{
    Class& c = recordClass();
    Value record = c.newInstance();
    Value work = Value::block([](Args) { return Value(1); });
    for (auto _ : state) {
        // The reset is excluded from the measured time, so each timed run starts with no runner.
        state.PauseTiming();
        qw::support::Callbacks::reset_runner(c, sym("save"));
        state.ResumeTiming();
        benchmark::DoNotOptimize(record.send("run_callbacks", { sym("save") }, work));
    }
}
BENCHMARK(BM_RunCallbacksFirstRun);

void BM_RunCallbacksLaterRun(benchmark::State& state)
{
    Value record = recordClass().newInstance();
    Value work = Value::block([](Args) { return Value(1); });
    // One run before the loop, so every timed run finds the runner already built.
    record.send("run_callbacks", { sym("save") }, work);
    for (auto _ : state)
        benchmark::DoNotOptimize(record.send("run_callbacks", { sym("save") }, work));
}
BENCHMARK(BM_RunCallbacksLaterRun);

// The baseline for the class-attribute read: a method sent to the same class object by a Symbol
// built outside the loop.
void BM_PlainSend(benchmark::State& state)
{
    Value k = recordClass().self();
    const Symbol name("superclass");
    for (auto _ : state)
        benchmark::DoNotOptimize(k.send(name));
}
BENCHMARK(BM_PlainSend);

void BM_ClassAttributeRead(benchmark::State& state)
{
    Value k = recordClass().self();
    const Symbol name("setting");
    for (auto _ : state)
        benchmark::DoNotOptimize(k.send(name));
}
BENCHMARK(BM_ClassAttributeRead);

}
BENCHMARK_MAIN();
