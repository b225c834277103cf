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
//
// The planning screens, in the real shell on a 1440 × 900 screen over a database in a
// temporary home, with Pango's text measuring and litehtml in the hint boxes, on a
// manual run loop whose clock stands at 10:00 on 13 December 2026. Targets:
//   - the home list's load, layout and render, rows made anew per load: 50 tasks ≤ 8 ms;
//   - one drag event over a list of 50 tasks (the store counts the day's tasks) ≤ 1 ms;
//   - resident memory after 1,000 home → plan → home switches, past a warm-up, grows
//     by 2 MB at most (the counter "growth_KiB"); one round's time is reported beside it
//     (the counters "round_…_ms": minimum, median, 95th percentile, maximum).
//
// One function per benchmark, each with a program of its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <clocale>
#include <fstream>
#include <unicode/locid.h>
#include <malloc.h>

#include "app/Globals.h"
#include "app/screens/tasklist/QWTaskRowView.h"
#include "app/screens/tasklist/QWTaskListView.h"
#include "app/screens/home/HomeController.h"
#include "app/DatabaseSetup.h"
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
#include "platform/views/Event.h"
#include "platform/views/Application.h"
#include "platform/services/Workspace.h"
#include "platform/services/IdleTimeReader.h"
#include "platform/dates/DateSetup.h"
#include "platform/foundation/ClockInstallation.h"
#include "platform/foundation/FakeClock.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "platform/web/WebView.h"
#include "runtime/Call.h"
#include "runtime/Value.h"
#include "runtime/Time.h"
#include "runtime/Runtime.h"

using namespace qw;
using namespace std::chrono_literals;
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
        // The pages the panel's walkthrough builds at start, as in the program.
        platform::desktop::LitehtmlEngine::install();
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

// Nobody is away: the overlay stays as the screens leave it.
class NoIdleTime final : public platform::IdleTimeReader {
public:
    std::uint64_t idle_nanoseconds() override { return 0; }
};

// The program as the planning screens run in it, one per benchmark, in a home of its own
// that goes with it. The walkthrough is finished.
class ScreensProgram {
public:
    ScreensProgram()
        : m_home(makeHome())
        , m_clock(std::make_shared<platform::FakeClock>())
        , m_clockInstallation(*m_clock)
        , m_loop(m_clock)
        , m_defaults(m_home + "/config/Quindleway/defaults.json")
    {
        platform::RunLoop::install_main(&m_loop);
        m_clock->set(std::chrono::nanoseconds(runtime::Time::local(2026, 12, 13, 10).nanoseconds_since_epoch()));
        platform::desktop::LitehtmlEngine::install();
        platform::Screen::setScreens({ { { 0, 0, 1440, 900 }, { 0, 0, 1440, 875 } } });
        platform::Workspace::shared().setFullScreenQuery(nullptr);
        m_adapter = model::DBHAdapter::create("/Quindleway/quindle_way.db",
            Value::dictionary({ { Value::symbol("logger"), false }, { Value::symbol("ns_log"), false } }));
        app::DatabaseSetup::useWriteAheadLog(m_adapter->db());
        for (auto* records : { &app::Task::model(), &app::KeyVal::model(), &app::WorkSession::model(), &app::PlanningStat::model() })
            records->create_table();
        app::Globals::set_op(app::Op::restore(&m_defaults));
        auto& op = *app::Globals::op();
        op.saveSetting("dayend_hour", 9);
        op.saveSetting("dayend_minute", 0);
        op.saveSetting("dayend_ampm", "pm");
        op.saveSetting("walkthrough", 4);
        m_menuBar = app::MenuBarIconController::make();
        m_controller = app::WindowController::make(m_menuBar, std::make_shared<app::ActivityState>(std::make_shared<NoIdleTime>()));
        app::Globals::set_menu_bar(m_menuBar);
        pass(1s);
    }
    ~ScreensProgram()
    {
        m_controller.reset();
        m_menuBar.reset();
        app::Globals::reset();
        platform::Application::resetShared();
        m_adapter.reset();
        platform::RunLoop::install_main(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_home, ec);
    }
    ScreensProgram(const ScreensProgram&) = delete;
    ScreensProgram& operator=(const ScreensProgram&) = delete;

    app::PanelController& panel() { return *m_controller->panelViewController(); }
    platform::Window& window() { return *panel().view()->window(); }
    platform::ManualRunLoop& loop() { return m_loop; }

    static std::string today() { return app::Op::today(); }

    // Stores `count` open tasks at the end of a day, named "Task 1" and on.
    void addTasks(const std::string& day, int count)
    {
        for (int i = 1; i <= count; ++i) {
            auto task = app::Task::make(Value::dictionary({ { Value::symbol("task"), Value("Task " + std::to_string(i)) },
                { Value::symbol("day"), Value(day) }, { Value::symbol("detail"), Value("Call the bank <b>first</b>") },
                { Value::symbol("why"), Value("The rent is due") } }));
            task.saveAt(1'000'000);
        }
    }
    // Runs what is due, lays the window out and renders what changed.
    void settle()
    {
        m_loop.run_until_idle();
        window().contentView()->layoutSubtreeIfNeeded();
        window().displayIfNeeded();
    }
    // Lets `time` pass on the loop (timers and fades included), then settles.
    void pass(std::chrono::milliseconds time)
    {
        m_loop.advance(time);
        settle();
    }

    // A mouse event at a point of a view (its own coordinates), sent through the window.
    void mouse(platform::Event::Type type, const platform::View& view, platform::Point at)
    {
        window().sendEvent(platform::Event::mouse(type, view.convertPointToView(at, nullptr)));
    }

    // Resident memory of this process in KiB, once the allocator has given back what it
    // holds free (earlier benchmarks' programs leave free memory behind).
    static long residentKiB()
    {
        malloc_trim(0);
        std::ifstream statm("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return resident * (sysconf(_SC_PAGESIZE) / 1024);
    }

private:
    // A home of its own: the database and the settings go there.
    static std::string makeHome()
    {
        char folder[] = "/tmp/qw-bench-screens-XXXXXX";
        const std::string home = mkdtemp(folder);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        std::filesystem::create_directories(home + "/config/Quindleway");
        return home;
    }

    std::string m_home;
    std::shared_ptr<platform::FakeClock> m_clock;
    platform::ClockInstallation m_clockInstallation;
    platform::ManualRunLoop m_loop;
    platform::UserDefaults m_defaults;
    std::shared_ptr<model::DBHAdapter> m_adapter;
    std::shared_ptr<app::MenuBarIconController> m_menuBar;
    std::shared_ptr<app::WindowController> m_controller;
};

app::HomeController& showHome(ScreensProgram& program)
{
    program.panel().switchPanelView("home");
    program.pass(500ms);
    return program.panel().screen("home").as<app::HomeController>();
}

// The home list loads a day of 10, 50 or 200 tasks (every row made anew), lays the
// window out and renders it.
void HomeListLoadLayoutAndRender(benchmark::State& state)
{
    ScreensProgram program;
    const std::string day = "2026-11-20";
    program.addTasks(day, static_cast<int>(state.range(0)));
    auto& list = *showHome(program).taskList();
    for (auto _ : state) {
        list.loadTasks(day);
        program.settle();
    }
    if (list.taskViews().size() != static_cast<std::size_t>(state.range(0)))
        state.SkipWithError("the list did not show the day's tasks");
}
BENCHMARK(HomeListLoadLayoutAndRender)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// One drag event of the top row over a list of today's 50 tasks, the pointer going
// between the second and the fourth row: the drop line moves and the store counts the
// day's tasks each time.
void DragEventOverFiftyTasks(benchmark::State& state)
{
    ScreensProgram program;
    const std::string day = ScreensProgram::today();
    program.addTasks(day, 50);
    auto& list = *showHome(program).taskList();
    auto row = list.taskViews().front();
    const auto& second = *list.taskViews()[1];
    const auto& fourth = *list.taskViews()[3];
    const platform::Point points[] = { second.convertPointToView({ 8, 25 }, row.get()), fourth.convertPointToView({ 8, 25 }, row.get()) };
    program.mouse(platform::Event::Type::LeftMouseDown, *row, { 8, 25 });
    std::size_t n = 0;
    for (auto _ : state)
        program.mouse(platform::Event::Type::LeftMouseDragged, *row, points[n++ % 2]);
    if (!list.lastDragDropVal())
        state.SkipWithError("the drag named no place");
    // Dropped where it was taken: the order stays.
    program.mouse(platform::Event::Type::LeftMouseDragged, *row, { 8, 25 });
    program.mouse(platform::Event::Type::LeftMouseUp, *row, { 8, 25 });
    program.settle();
}
BENCHMARK(DragEventOverFiftyTasks)->Unit(benchmark::kMicrosecond);

// Home → plan → home, each switch with its screen's refreshes and hint boxes (today has
// three tasks, so the plan shows its floating list), 100 times to warm up, then 1,000
// times measured. Reports the growth of resident memory over the measured switches
// ("growth_KiB").
void SwitchesHomePlanHome(benchmark::State& state)
{
    ScreensProgram program;
    const std::string day = ScreensProgram::today();
    program.addTasks(day, 3);
    // Every switch queues an analytics event, kept until an upload at quit (about 1.5 KB
    // each): the queue is emptied after each round, so that the figure is the screens'.
    auto once = [&] {
        program.panel().switchPanelView("plan");
        program.pass(20ms);
        program.panel().switchPanelView("home");
        program.pass(20ms);
        app::Globals::op()->flushEvents();
    };
    for (int i = 0; i < 100; ++i)
        once();
    long growth = 0;
    std::vector<double> rounds;
    rounds.reserve(1000);
    for (auto _ : state) {
        const long before = ScreensProgram::residentKiB();
        for (int i = 0; i < 1000; ++i) {
            const auto start = std::chrono::steady_clock::now();
            once();
            rounds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        growth = ScreensProgram::residentKiB() - before;
    }
    state.counters["growth_KiB"] = static_cast<double>(growth);
    // One round's time: home → plan → home with the refreshes and hint boxes of both.
    std::sort(rounds.begin(), rounds.end());
    auto at = [&](double p) { return rounds[std::min(rounds.size() - 1, static_cast<std::size_t>(p * double(rounds.size())))]; };
    state.counters["round_min_ms"] = rounds.front();
    state.counters["round_median_ms"] = at(0.5);
    state.counters["round_p95_ms"] = at(0.95);
    state.counters["round_max_ms"] = rounds.back();
}
BENCHMARK(SwitchesHomePlanHome)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    platform::setup_dates();
    platform::registerLibrary();
    conveniences::registerLibrary();
    layout::registerLibrary();
    app::registerControls();
    app::registerScreens();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
