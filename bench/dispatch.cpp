// The cost of a call by name through the object model against a C++ virtual call.
#include <benchmark/benchmark.h>

#include "runtime/Call.h"
#include "runtime/Runtime.h"

using namespace qw::runtime;

namespace {

// A runtime object whose C++ increment the "increment" method reaches through selfAs<Counter>.
class Counter : public Object {
public:
    explicit Counter(Class& c) : Object(c) { }
    virtual std::int64_t increment() { return ++count_; }

private:
    std::int64_t count_ = 0;
};

// A plain C++ hierarchy with two implementations, the baseline for the calls by name.
class CountingBase {
public:
    virtual ~CountingBase() = default;
    virtual std::int64_t increment() = 0;
};

class CountingUp : public CountingBase {
public:
    std::int64_t increment() override { return ++count_; }

private:
    std::int64_t count_ = 0;
};

class CountingDown : public CountingBase {
public:
    std::int64_t increment() override { return --count_; }

private:
    std::int64_t count_ = 0;
};

// Never set in this code, but being volatile it is read at run time, so the compiler cannot tell
// which subclass BM_VirtualCall makes.
volatile bool countDown = false;

Class& counterClass()
{
    // Defined once on the first call; later calls return the same class.
    static Class& c = [] () -> Class& {
        Class& c = Runtime::instance().defineClass("BenchCounter");
        // Casts self to Counter, so only objects made as Counter, as the benchmarks below make
        // them, may receive this method.
        c.define("increment", [](const Call& call) { return Value(call.selfAs<Counter>().increment()); });
        return c;
    }();
    return c;
}

void BM_VirtualCall(benchmark::State& state)
{
    std::unique_ptr<CountingBase> owner;
    if (countDown)
        owner = std::make_unique<CountingDown>();
    else
        owner = std::make_unique<CountingUp>();
    CountingBase* volatile holder = owner.get();  // read anew each time: the dynamic type stays unknown
    for (auto _ : state) {
        auto n = holder->increment();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_VirtualCall);

void BM_SendInternedName(benchmark::State& state)
{
    Value counter(std::make_shared<Counter>(counterClass()));
    // Built once outside the loop; BM_SendNameText passes the text instead, so the gap between the
    // two includes turning the text into a name on every call.
    const Symbol increment("increment");
    for (auto _ : state) {
        Value n = counter.send(increment);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_SendInternedName);

void BM_SendNameText(benchmark::State& state)
{
    Value counter(std::make_shared<Counter>(counterClass()));
    for (auto _ : state) {
        Value n = counter.send("increment");
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_SendNameText);

void BM_SendWithArgument(benchmark::State& state)
{
    Class& c = Runtime::instance().defineClass("BenchAdder");
    // Returns its first argument plus one, so each call with 41 returns 42.
    c.define("add:", [](const Call& call) { return Value(call.arg(0).asInteger() + 1); });
    Value adder = c.newInstance();
    const Symbol add("add:");
    for (auto _ : state) {
        Value n = adder.send(add, { Value(41) });
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_SendWithArgument);

void BM_RespondsTo(benchmark::State& state)
{
    Value counter(std::make_shared<Counter>(counterClass()));
    const Symbol increment("increment");
    for (auto _ : state) {
        // Only checks whether the method exists; increment is never called, so the count stays at
        // 0.
        bool b = counter.respondsTo(increment);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_RespondsTo);

}

BENCHMARK_MAIN();
