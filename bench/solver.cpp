// The constraint solver on a realistic window: 250 views in rows of 10, 1,000 constraints.
// Each view has a left edge and a width: a required spacing chain along its row, a minimum
// width, a weak preferred width, and either equal widths with its left neighbour (medium) or,
// at the row's end, a strong wish to stay inside the window, whose width is an edit variable.
//
// Compares building and solving everything from scratch with the incremental changes a
// layout pass makes: a new window width suggested (within one regime, and the worst case
// where every row changes regime), and one constraint replaced by another with a different
// constant.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/solver/Solver.h"

using namespace qw::solver;

namespace {

constexpr int view_count = 250;
constexpr int row_length = 10;

struct Window {
    Variable width { "window.width" };
    std::vector<Variable> lefts;
    std::vector<Variable> widths;
    std::vector<Constraint> constraints;
    Solver solver;

    Window()
    {
        for (int i = 0; i < view_count; ++i) {
            lefts.emplace_back("view" + std::to_string(i) + ".left");
            widths.emplace_back("view" + std::to_string(i) + ".width");
        }
        for (int i = 0; i < view_count; ++i) {
            const Variable& left = lefts[i];
            const Variable& view_width = widths[i];
            bool row_start = i % row_length == 0;
            bool row_end = i % row_length == row_length - 1;
            constraints.push_back(row_start ? left == 8 : left == lefts[i - 1] + widths[i - 1] + 8);
            constraints.push_back(view_width >= 20);
            constraints.push_back((view_width == 60) | strength::weak);
            constraints.push_back(row_end ? (left + view_width <= width - 8) | strength::strong
                                          : (view_width == widths[i + 1]) | strength::medium);
        }
    }

    void build()
    {
        for (const Constraint& constraint : constraints)
            solver.add_constraint(constraint);
        solver.add_edit_variable(width, strength::strong);
        solver.suggest_value(width, 1000);
        solver.update_variables();
    }
};

// The window's width is an edit variable added after the views' constraints, so it starts
// at 0 and the first suggestion stretches every row.
void build_and_solve_from_scratch(benchmark::State& state)
{
    // New variables each time, so that every pass starts from nothing, as a new window does.
    for (auto _ : state) {
        Window window;
        window.build();
        benchmark::DoNotOptimize(window.widths.back().value());
    }
}
BENCHMARK(build_and_solve_from_scratch)->Unit(benchmark::kMicrosecond);

// The same, with the window's width suggested before the views' constraints arrive.
void build_with_window_width_first(benchmark::State& state)
{
    for (auto _ : state) {
        Window window;
        window.solver.add_edit_variable(window.width, strength::strong);
        window.solver.suggest_value(window.width, 1000);
        for (const Constraint& constraint : window.constraints)
            window.solver.add_constraint(constraint);
        window.solver.update_variables();
        benchmark::DoNotOptimize(window.widths.back().value());
    }
}
BENCHMARK(build_with_window_width_first)->Unit(benchmark::kMicrosecond);

// A resize that stays within one regime: every row is squeezed below its preferred widths
// at both sizes, so all 250 widths change but no constraint changes between holding and
// giving way.
void suggest_window_width_small_resize(benchmark::State& state)
{
    Window window;
    window.build();
    window.solver.suggest_value(window.width, 500);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        window.solver.suggest_value(window.width, wide ? 520 : 500);
        window.solver.update_variables();
        benchmark::DoNotOptimize(window.widths.back().value());
    }
}
BENCHMARK(suggest_window_width_small_resize)->Unit(benchmark::kMicrosecond);

// The worst case for one suggestion: every row switches between its preferred widths and
// being squeezed, so the strong, medium and weak constraints of all 250 views change
// between holding and giving way.
void suggest_window_width_every_row_switches(benchmark::State& state)
{
    Window window;
    window.build();
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        window.solver.suggest_value(window.width, wide ? 1200 : 500);
        window.solver.update_variables();
        benchmark::DoNotOptimize(window.widths.back().value());
    }
}
BENCHMARK(suggest_window_width_every_row_switches)->Unit(benchmark::kMicrosecond);

void replace_one_constraint(benchmark::State& state)
{
    // The spacing before a view in the middle of the window changes from 8 to 20 and back.
    Window window;
    window.build();
    constexpr int view = 125;
    Constraint current = window.constraints[4 * view];
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        Constraint next = window.lefts[view] == window.lefts[view - 1] + window.widths[view - 1] + (wide ? 20 : 8);
        window.solver.remove_constraint(current);
        window.solver.add_constraint(next);
        window.solver.update_variables();
        current = next;
        benchmark::DoNotOptimize(window.lefts.back().value());
    }
}
BENCHMARK(replace_one_constraint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
