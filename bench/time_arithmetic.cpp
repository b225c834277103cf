// Costs of the calendar arithmetic and date texts that the day model and the screens run
// for every day they show and every session they stamp.
#include <benchmark/benchmark.h>

#include "lib/conveniences/DateText.h"
#include "lib/support/time/Date.h"
#include "lib/support/time/DateAndTimeCalculations.h"
#include "lib/support/time/Duration.h"
#include "lib/support/time/TimeCalculations.h"
#include "runtime/Time.h"

using namespace qw::support;
using qw::runtime::Symbol;
using qw::runtime::Time;

namespace {

// Built once, before any benchmark runs, so no loop pays for constructing it and every benchmark
// works on the same instant.
const Time instant = Time::local(2026, 3, 28, 22, 45, 7, 123456789);

void DayDurationAgo(benchmark::State& state)
{
    // Made outside the loop, so only ago() is timed.
    const Duration day = days(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(day.ago(instant));
}
BENCHMARK(DayDurationAgo);

void DayAfterInSeconds(benchmark::State& state)
{
    const Duration day = days(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(day.after(instant));
}
BENCHMARK(DayAfterInSeconds);

void AdvanceMonthsAndDays(benchmark::State& state)
{
    // One call that steps a whole month together with a fractional count of days.
    for (auto _ : state)
        benchmark::DoNotOptimize(advance(instant, {.months = 1, .days = 1.5}));
}
BENCHMARK(AdvanceMonthsAndDays);

void EndOfWeek(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(end_of_week(instant));
}
BENCHMARK(EndOfWeek);

void DayText(benchmark::State& state)
{
    // The Symbol is constructed inside the loop, so its cost is part of what is timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(qw::conveniences::string_with_format(instant, Symbol("ymd")));
}
BENCHMARK(DayText);

void SessionStamp(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(qw::conveniences::string_with_format(instant, Symbol("iso8601")));
}
BENCHMARK(SessionStamp);

void SessionStampReadBack(benchmark::State& state)
{
    // Written once from the same instant, so only the parsing is timed, on exactly the text
    // SessionStamp produces.
    const std::string stamp = qw::conveniences::string_with_format(instant, Symbol("iso8601"));
    for (auto _ : state)
        benchmark::DoNotOptimize(qw::conveniences::date_with_format(stamp, Symbol("iso8601")));
}
BENCHMARK(SessionStampReadBack);

} // namespace

// Supplies main, which runs every benchmark registered in this file.
BENCHMARK_MAIN();
