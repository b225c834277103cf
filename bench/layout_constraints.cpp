// Layout constraints on views: a 1000 × 800 window with 250 views in rows of 10, placed by
// 1,000 constraints (each view's top against the window's top, its left edge against its
// left neighbour's right edge or the window's left edge, a width and a height).
//
// Compares the first layout pass of a new window, which builds the solver from scratch,
// with the pass after one width constant changed, which moves the rest of one row.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/classes/Registration.h"
#include "platform/views/LayoutConstraint.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

using namespace qw::platform;

namespace {

constexpr int view_count = 250;
constexpr int row_length = 10;

struct Scene {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 1000, 800});
    std::vector<std::shared_ptr<LayoutConstraint>> widths;

    Scene()
    {
        auto content = window->contentView();
        std::shared_ptr<View> previous;
        for (int i = 0; i < view_count; ++i) {
            auto view = std::make_shared<View>();
            view->setTranslatesAutoresizingMaskIntoConstraints(false);
            content->addSubview(view);
            int row = i / row_length;
            bool row_start = i % row_length == 0;
            content->addConstraint(LayoutConstraint::make(view, LayoutAttribute::Top, LayoutRelation::Equal, content,
                                                          LayoutAttribute::Top, 1, 10 + 30 * row));
            content->addConstraint(row_start ? LayoutConstraint::make(view, LayoutAttribute::Left, LayoutRelation::Equal, content,
                                                                      LayoutAttribute::Left, 1, 8)
                                             : LayoutConstraint::make(view, LayoutAttribute::Left, LayoutRelation::Equal, previous,
                                                                      LayoutAttribute::Right, 1, 8));
            widths.push_back(LayoutConstraint::make(view, LayoutAttribute::Width, LayoutRelation::Equal, nullptr,
                                                    LayoutAttribute::NotAnAttribute, 1, 60));
            view->addConstraint(widths.back());
            view->addConstraint(LayoutConstraint::make(view, LayoutAttribute::Height, LayoutRelation::Equal, nullptr,
                                                       LayoutAttribute::NotAnAttribute, 1, 20));
            previous = view;
        }
    }
};

void BM_FirstLayoutPass(benchmark::State& state)
{
    registerLibrary();
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        state.ResumeTiming();
        scene->window->layoutIfNeeded();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstLayoutPass)->Unit(benchmark::kMicrosecond);

void BM_LayoutPassAfterOneConstantChange(benchmark::State& state)
{
    registerLibrary();
    Scene scene;
    scene.window->layoutIfNeeded();
    double width = 60;
    for (auto _ : state) {
        width = width == 60 ? 61 : 60;
        scene.widths[view_count / 2 + 5]->setConstant(width);
        scene.window->layoutIfNeeded();
    }
}
BENCHMARK(BM_LayoutPassAfterOneConstantChange)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
