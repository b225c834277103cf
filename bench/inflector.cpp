#include <benchmark/benchmark.h>

#include "lib/support/core_ext/StringFilters.h"
#include "lib/support/inflection/Inflector.h"

using namespace qw::support;

// The table name of a record class: the call the persistence layer makes for every class.
static void TableName(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(underscore(pluralize(demodulize("WorkSession"))));
}
BENCHMARK(TableName);

// Singular forms run deep into the rule list; "axes" matches only near its end.
static void SingularizeLateRule(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(singularize("axes"));
}
BENCHMARK(SingularizeLateRule);

static void CamelizeLowerFirstLetter(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(camelize("background_color_ui", false));
}
BENCHMARK(CamelizeLowerFirstLetter);

static void Titleize(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(titleize("lady_of_the_lighthouse"));
}
BENCHMARK(Titleize);

static void SquishLongText(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "  plan \t the\n day ";
    for (auto _ : state)
        benchmark::DoNotOptimize(squish(text));
}
BENCHMARK(SquishLongText);

BENCHMARK_MAIN();
