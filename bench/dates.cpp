// Costs of the date operations that the day model runs for every day text and stamp.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/dates/Calendar.h"
#include "platform/dates/DateFormatter.h"
#include "platform/dates/DateSetup.h"
#include "runtime/Time.h"

using qw::platform::Calendar;
using qw::platform::DateFormatter;
using qw::runtime::Time;

namespace {

// The fixed instant all the formatting benchmarks use: 22:45:07 UTC on 28 March, still 28 March in
// Berlin's winter time.
const Time instant = Time::utc(2026, 3, 28, 22, 45, 7, 123456789);

void TimeLocalFromFields(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Time::local(2026, 3, 29, 2, 30));
}
BENCHMARK(TimeLocalFromFields);

void TimeStrftimeStamp(benchmark::State& state)
{
    // Converted to local time once, outside the loop, so only strftime is timed.
    const Time local = instant.localtime();
    for (auto _ : state)
        benchmark::DoNotOptimize(local.strftime("%Y-%m-%d %H:%M:%S.%L %z"));
}
BENCHMARK(TimeStrftimeStamp);

void FormatterByPatternMadeEachTime(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(DateFormatter::with_pattern("yyyy-MM-dd' 'HH:mm:ss.SSS").format(instant));
}
BENCHMARK(FormatterByPatternMadeEachTime);

void FormatterByPatternKept(benchmark::State& state)
{
    const DateFormatter formatter = DateFormatter::with_pattern("yyyy-MM-dd' 'HH:mm:ss.SSS");
    for (auto _ : state)
        benchmark::DoNotOptimize(formatter.format(instant));
}
BENCHMARK(FormatterByPatternKept);

// The day text as the named format builds it: three templates, one formatter each.
void DayTextByThreeTemplates(benchmark::State& state)
{
    for (auto _ : state) {
        // Each template gets a new formatter in every iteration, and the three results are joined
        // with "-".
        std::string text = DateFormatter::with_template("yyyy").format(instant);
        text += "-" + DateFormatter::with_template("MM").format(instant);
        text += "-" + DateFormatter::with_template("dd").format(instant);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(DayTextByThreeTemplates);

void CalendarAddDay(benchmark::State& state)
{
    const Calendar calendar;
    for (auto _ : state)
        benchmark::DoNotOptimize(calendar.add(instant, Calendar::Unit::Day, 1));
}
BENCHMARK(CalendarAddDay);

} // namespace

int main(int argc, char** argv)
{
    // Set before setup_dates and before any benchmark runs, so every local conversion uses
    // Berlin's rules.
    setenv("TZ", "Europe/Berlin", 1);
    qw::platform::setup_dates();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
