// What the screens cost.
//
// Screen creation the program pays at every start. The walkthrough: its controller made as the panel makes it (alloc, init:), with the five
// pages built, their documents parsed by litehtml with walkthrough.css and their pictures
// decoded, then each page laid out at its width.
//
// The work-session screens: one refresh tick of the running-session screen with the
// overlay shown (the bar's width and both time texts, then the window's layout pass and
// the redraw of what changed), and a minute of a running session with
// the overlay hidden, on a manual loop whose virtual time runs a minute of ticks (the
// session's, the check loop's and the work-session controller's) as fast as they can
// run: the process's CPU time over that minute and the window's redraws while hidden.
//
// Targets: one tick at most 0.5 ms; the hidden minute at most 0.1 s of CPU, no redraw.
// The program's own shell is built headless: the real panel, window and screens over a
// database in a temporary home.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Globals.h"
#include "app/activity/ActivityState.h"
#include "app/activity/WorkSessionController.h"
#include "app/controls/Registration.h"
#include "app/day/KeyVal.h"
#include "app/day/Op.h"
#include "app/day/PlanningStat.h"
#include "app/day/Task.h"
#include "app/day/WorkSession.h"
#include "app/screens/Registration.h"
#include "app/screens/session/ActiveWorkSessionScreen.h"
#include "app/screens/walkthrough/WalkthroughController.h"
#include "app/screens/walkthrough/WalkthroughSectionLayout.h"
#include "app/shell/MenuBarIconController.h"
#include "app/shell/PanelController.h"
#include "app/shell/WindowController.h"
#include "lib/conveniences/Registration.h"
#include "lib/layout/Registration.h"
#include "lib/model/DBHAdapter.h"
#include "lib/model/Registration.h"
#include "lib/support/Registration.h"
#include "platform/classes/Registration.h"
#include "platform/desktop/LitehtmlEngine.h"
#include "platform/foundation/ClockInstallation.h"
#include "platform/foundation/FakeClock.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "platform/web/WebView.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

using namespace qw;
using runtime::Value;

namespace {


void BM_WalkthroughCreation(benchmark::State& state)
{
    platform::registerLibrary();
    conveniences::registerLibrary();
    layout::registerLibrary();
    app::registerControls();
    app::registerScreens();
    platform::ManualRunLoop loop;
    platform::RunLoop::install_main(&loop);
    platform::desktop::LitehtmlEngine::install();
    const auto folder = std::filesystem::temp_directory_path() / ("qw-bench-screens-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    model::DBHAdapter::create("/Quindleway/quindle_way.db",
        runtime::Value::dictionary({ { runtime::Value::symbol("logger"), false }, { runtime::Value::symbol("ns_log"), false } }));
    app::KeyVal::model().create_table();
    platform::UserDefaults defaults(folder / "defaults.json");
    app::Globals::set_op(app::Op::restore(&defaults));
    auto& cls = runtime::Runtime::instance().classNamed("WalkthroughController");
    for (auto _ : state) {
        runtime::Value made = cls.self().send(runtime::Symbol("alloc")).send(runtime::Symbol("init:"), { runtime::Value() });
        loop.run_until_idle();
        auto& walkthrough = made.as<app::WalkthroughController>();
        for (std::int64_t i = 0; i < walkthrough.numberOfSections(); ++i) {
            auto web = walkthrough.section(i)->webView();
            if (!web || !web->document() || web->document()->contentSize().height <= 0)
                state.SkipWithError("a page was not laid out");
        }
        benchmark::DoNotOptimize(made);
    }
    app::Globals::reset();
    platform::RunLoop::install_main(nullptr);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WalkthroughCreation)->Unit(benchmark::kMillisecond);


double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The headless program with a session of 25 minutes running on the running screen.
struct RunningProgram {
    std::filesystem::path home = std::filesystem::temp_directory_path() / ("qw-bench-screens-" + std::to_string(getpid()));
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    platform::ClockInstallation installation { *clock };
    platform::ManualRunLoop loop { clock };
    std::unique_ptr<platform::UserDefaults> defaults;
    std::shared_ptr<model::DBHAdapter> adapter;
    std::shared_ptr<app::MenuBarIconController> menuBar;
    std::shared_ptr<app::WindowController> controller;

    RunningProgram()
    {
        std::filesystem::create_directories(home / "config");
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        platform::RunLoop::install_main(&loop);
        platform::registerLibrary();
        support::registerLibrary();
        conveniences::registerLibrary();
        model::registerLibrary();
        layout::registerLibrary();
        app::registerControls();
        app::registerScreens();
        platform::Screen::setScreens({ { { 0, 0, 1440, 900 }, { 0, 0, 1440, 875 } } });
        adapter = model::DBHAdapter::create("/Quindleway/quindle_way.db", Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }));
        for (auto* records : { &app::Task::model(), &app::KeyVal::model(), &app::WorkSession::model(), &app::PlanningStat::model() })
            records->create_table();
        defaults = std::make_unique<platform::UserDefaults>(home / "config" / "defaults.json");
        app::Globals::set_op(app::Op::restore(defaults.get()));
        app::Globals::op()->saveSetting("idle", 0);
        app::Globals::op()->saveSetting("walkthrough", 4);
        menuBar = app::MenuBarIconController::make();
        controller = app::WindowController::make(menuBar, nullptr);
        app::Globals::set_menu_bar(menuBar);
        auto task = app::Task::make(Value::dictionary({ { Value::symbol("task"), "Write the quarterly report" } }));
        task.setDay();
        task.save();
        // Long enough that no measured tick reaches the end.
        app::Globals::work_sesh()->saveSetting("duration", Value("100000"));
        auto& panel = *controller->panelViewController();
        panel.switchPanelView("start-workSession", Value::dictionary({ { Value::symbol("task"), task.record() } }));
        panel.screen("start-workSession").send(runtime::Symbol("start_work_session_action"));
        loop.run_until_idle();
        if (auto* window = panel.view()->window())
            window->display();
    }
    ~RunningProgram()
    {
        controller.reset();
        menuBar.reset();
        app::Globals::reset();
        platform::RunLoop::install_main(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    app::ActiveWorkSessionController& running()
    {
        return controller->panelViewController()->screen("active-workSession").as<app::ActiveWorkSessionController>();
    }
};

void BM_RunningTick(benchmark::State& state)
{
    RunningProgram program;
    if (program.controller->panelViewController()->activeViewName() != "active-workSession") {
        state.SkipWithError("no session runs");
        return;
    }
    auto& running = program.running();
    auto* window = program.controller->panelViewController()->view()->window();
    const int displays = window->displayCount();
    for (auto _ : state) {
        running.syncTimer();
        // The window's layout pass and the redraw of what changed, as the shown overlay has them.
        program.loop.run_until_idle();
        program.clock->advance(std::chrono::milliseconds(100));
    }
    state.counters["redraws_per_tick"] = double(window->displayCount() - displays) / double(state.iterations());
}
BENCHMARK(BM_RunningTick)->Unit(benchmark::kMicrosecond);

// A minute of virtual time with the overlay hidden: reported as counters, once.
void BM_HiddenSessionMinute(benchmark::State& state)
{
    RunningProgram program;
    auto* window = program.controller->panelViewController()->view()->window();
    program.running().get_to_work_action();
    program.loop.advance(std::chrono::seconds(1));
    const int displays = window->displayCount();
    double cpu = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        program.loop.advance(std::chrono::seconds(60));
        cpu = cpuSeconds() - before;
    }
    state.counters["cpu_s_per_minute"] = cpu;
    state.counters["redraws_hidden"] = window->displayCount() - displays;
    state.counters["session_running"] = app::Globals::work_sesh()->activeSession().truthy();
}
BENCHMARK(BM_HiddenSessionMinute)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
