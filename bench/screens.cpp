// Screen creation the program pays at every start.
//
// The walkthrough: its controller made as the panel makes it (alloc, init:), with the five
// pages built, their documents parsed by litehtml with walkthrough.css and their pictures
// decoded, then each page laid out at its width.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "app/Globals.h"
#include "app/controls/Registration.h"
#include "app/day/KeyVal.h"
#include "app/day/Op.h"
#include "app/screens/Registration.h"
#include "app/screens/walkthrough/WalkthroughController.h"
#include "app/screens/walkthrough/WalkthroughSectionLayout.h"
#include "lib/conveniences/Registration.h"
#include "lib/layout/Registration.h"
#include "lib/model/DBHAdapter.h"
#include "platform/classes/Registration.h"
#include "platform/desktop/LitehtmlEngine.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/web/WebView.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

using namespace qw;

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

} // namespace

BENCHMARK_MAIN();
