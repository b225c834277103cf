// A hint box from setContent: to visible: two headings and their paragraphs through
// litehtml with float.css, measured and shown on the run loop, then drawn once.
#include <benchmark/benchmark.h>

#include "app/controls/QWFloatBox.h"
#include "app/controls/Registration.h"
#include "lib/conveniences/Registration.h"
#include "lib/layout/Registration.h"
#include "platform/classes/Registration.h"
#include "platform/desktop/LitehtmlEngine.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"

using namespace qw;

namespace {

// The text given to the box twice per iteration, once through setString and once through
// setContent: two h2 headings, each followed by one paragraph.
constexpr const char* TaskHint =
    "<h2>Actions</h2><p>Call the bank about the rent transfer and ask for the new form.</p>"
    "<h2>Why?</h2><p>The landlord needs the money by Friday.</p>";

void BM_HintBoxToVisible(benchmark::State& state)
{
    platform::registerLibrary();
    conveniences::registerLibrary();
    layout::registerLibrary();
    app::registerControls();
    // The manual loop runs nothing by itself; work posted to it waits until run_until_idle drains
    // it in each iteration.
    platform::ManualRunLoop loop;
    platform::RunLoop::install_main(&loop);
    platform::desktop::LitehtmlEngine::install();
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 1200, 800});
    // The view the box is placed beside: positionRelativeTo puts it 10 to the right of this frame,
    // with no vertical offset.
    auto target = std::make_shared<platform::View>(platform::Rect{100, 400, 500, 40});
    window->contentView()->addSubview(target);
    for (auto _ : state) {
        // A new box each iteration, so every timed pass goes from construction to visible rather
        // than reusing an already built box.
        auto box = app::QWFloatBox::make({1265, 590, 284, 100});
        window->contentView()->addSubview(box);
        box->setParent(window->contentView());
        box->setEdge("right");
        box->draw();
        box->setString(TaskHint);
        box->setContent(TaskHint);
        box->positionRelativeTo(*target, "right", 10, 0);
        box->show();
        // Drains the loop before drawing, so the single displayIfNeeded call draws the box in its
        // final state.
        loop.run_until_idle();
        window->displayIfNeeded();
        // The alpha must be exactly 1 once the loop is idle; any other value marks the run as
        // failed instead of reporting a time.
        if (box->alphaValue() != 1)
            state.SkipWithError("the hint box did not become visible");
        box->hide();
    }
    // Clears the main loop before the local `loop` is destroyed at the end of the function, so no
    // pointer to it stays installed.
    platform::RunLoop::install_main(nullptr);
}
BENCHMARK(BM_HintBoxToVisible)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
