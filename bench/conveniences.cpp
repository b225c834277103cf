// The conveniences on the program's main road: colour lists become colours in every
// drawn view, and the work-session settings and analytics batches go through JSON.
#include <benchmark/benchmark.h>

#include "lib/conveniences/ColourValues.h"
#include "lib/conveniences/Json.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"

using namespace qw::conveniences;

static void BM_ColourList(benchmark::State& state)
{
    // Three numbers in a runtime list; each iteration converts them to a colour with 0.03 as the
    // second argument.
    Value list = Value::list({251, 250, 244});
    for (auto _ : state)
        benchmark::DoNotOptimize(uicolor(list.asList(), Value(0.03)));
}
BENCHMARK(BM_ColourList);

static void BM_NamedColourCached(benchmark::State& state)
{
    // One call before the loop, so the timed calls all come after the first lookup of the same
    // name.
    colour_from_name("aliceblue");
    for (auto _ : state)
        benchmark::DoNotOptimize(colour_from_name("aliceblue"));
}
BENCHMARK(BM_NamedColourCached);

static Value settings()
{
    Value h = Value::dictionary();
    // Forty keys from setting_0 to setting_39; the 14 where i % 3 == 0 (0, 3, … 39) hold text, the
    // rest hold i * 1.5, so setting_5 is 7.5.
    for (int i = 0; i < 40; ++i)
        h.asDictionary().set("setting_" + std::to_string(i), i % 3 == 0 ? Value("text value") : Value(i * 1.5));
    // A nested list mixing integers, an empty Value and a boolean.
    h.asDictionary().set("list", Value::list({1, 2, 3, Value(), true}));
    return h;
}

static void BM_JsonGenerate(benchmark::State& state)
{
    Value h = settings();
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::generate(h));
}
BENCHMARK(BM_JsonGenerate);

static void BM_JsonParse(benchmark::State& state)
{
    // Generated once from the same settings, so the loop times parsing alone, of exactly what
    // generate writes.
    Value text(Json::generate(settings()));
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(text));
}
BENCHMARK(BM_JsonParse);

BENCHMARK_MAIN();
