/*
 * Measures ManualRunLoop on virtual time: firing many one-shot timers scheduled at scattered
 * delays, a timer chain that schedules its successor from inside its own callback, and posting
 * work then draining it. Each benchmark reports its count through SetItemsProcessed, so results
 * read per timer, per tick or per posted task.
 */
#include <chrono>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "platform/foundation/ManualRunLoop.h"

using namespace std::chrono_literals;
using qw::platform::ManualRunLoop;

// Scheduling and firing N one-shot timers with spread fire times on virtual time.
static void ScheduleAndFireTimers(benchmark::State& state)
{
    const auto count = state.range(0);
    for (auto _ : state) {
        ManualRunLoop loop;
        std::int64_t fired = 0;
        for (std::int64_t i = 0; i < count; ++i)
            loop.schedule_once(std::chrono::milliseconds((i * 7919) % 1000), [&fired] { ++fired; });
        loop.advance(1s);
        benchmark::DoNotOptimize(fired);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(ScheduleAndFireTimers)->Arg(100)->Arg(10000);

// A one-second chain that re-arms itself, over a simulated hour.
static void SelfReArmingChainForAnHour(benchmark::State& state)
{
    for (auto _ : state) {
        ManualRunLoop loop;
        std::int64_t ticks = 0;
        // The lambda captures tick by reference, so each firing re-arms the same function one
        // second later; tick must stay alive while the loop advances.
        std::function<void()> tick = [&] {
            ++ticks;
            loop.schedule_once(1s, tick);
        };
        loop.schedule_once(1s, tick);
        loop.advance(1h);
        benchmark::DoNotOptimize(ticks);
    }
    // One tick per simulated second over an hour gives 3600 items.
    state.SetItemsProcessed(state.iterations() * 3600);
}
BENCHMARK(SelfReArmingChainForAnHour);

// Posting work and running it.
static void PostAndRun(benchmark::State& state)
{
    // The loop and the counter are made once, outside the timed loop, so each iteration posts onto
    // and drains the same loop.
    ManualRunLoop loop;
    std::int64_t ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            loop.post([&ran] { ++ran; });
        loop.run_until_idle();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(PostAndRun);

BENCHMARK_MAIN();
