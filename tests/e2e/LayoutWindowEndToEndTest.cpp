#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "layout/LayoutTestSupport.h"
#include "lib/layout/WindowLayout.h"
#include "platform/classes/PlatformValues.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/foundation/GLibRunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Colour.h"
#include "platform/views/Application.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "XSession.h"

using namespace std::chrono_literals;
namespace p = qw::platform;
using namespace qw::layout;
using namespace qw::layout::test;
using qw::runtime::Symbol;
using qw::runtime::Value;

namespace {

// A window of half the screen, centred and autosaved, holding a table with two columns
// and a view that fills the rest and follows the window's size, with a gradient layer.
TestLayoutClassOf<WindowLayout>& windowLayoutClass()
{
    static TestLayoutClassOf<WindowLayout> cls = [] {
        TestLayoutClassOf<WindowLayout> c;
        c.layout([](WindowLayout& l) {
            l.root(sym("win"), Value(), block([&l] {
                l.add(p::platformClass("NSTableView").self(), sym("table"), block([&l] {
                    l.s("add_column", Value("site"));
                    l.s("add_column", Value("when"));
                }));
                l.add(p::platformClass("NSView").self(), sym("filler"));
            }));
        });
        c.style("win", [](WindowLayout& l) {
            l.s("title", Value("Layout Window"));
            l.s("width", Value("50%"));
            l.s("height", Value("50%"));
            Value centred = l.s("from_center");
            l.s("frame", centred, Value("LayoutWindow"));
        });
        c.style("table", [](WindowLayout& l) { l.s("frame", Value::list({10, 10, 200, 120})); });
        c.style("filler", [](WindowLayout& l) {
            l.s("frame", Value::list({220, 10, 282, 364}));
            l.s("autoresizing_mask", sym("fill"));
        });
        return c;
    }();
    return cls;
}

TEST(LayoutWindowEndToEnd, AWindowLayoutOpensFollowsAResizeAndReopensWhereItWasLeft)
{
    ASSERT_TRUE(XSession::shared().start()) << XSession::shared().failure();
    auto config = std::filesystem::temp_directory_path() / ("qw-layout-window-" + std::to_string(getpid()));
    std::filesystem::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The defaults are read once per process: a frame that this test left there before in
    // the same process (--gtest_repeat) goes, so that the window opens as the layout says.
    p::UserDefaults::standard().remove("NSWindow Frame LayoutWindow");
    p::Application::resetShared();
    p::GLibRunLoop loop;
    p::RunLoop::install_main(&loop);
    auto session = std::make_unique<p::desktop::DesktopSession>();
    ASSERT_TRUE(session->hasDisplay());

    {
        auto layout = windowLayoutClass().make();
        auto window = layout->window().pointerAs<p::Window>();
        ASSERT_TRUE(window);
        // Half of the 1024 × 768 screen, centred.
        EXPECT_EQ(window->frame(), (p::Rect{256, 192, 512, 384}));
        auto filler = layout->get(sym("filler")).pointerAs<p::View>();
        Value gradient = p::platformClass("CAGradientLayer").self().send(Symbol("layer"));
        gradient.send(Symbol("setFrame:"), {p::rectValue({0, 0, 282, 364})});
        gradient.send(Symbol("setColors:"), {Value::list({p::cgColorValue(p::Colour::from_bytes(134, 144, 121)),
                                                          p::cgColorValue(p::Colour::from_bytes(251, 250, 244))})});
        Value(filler).send(Symbol("layer")).send(Symbol("addSublayer:"), {gradient});
        window->makeKeyAndOrderFront();

        std::string found;
        ASSERT_TRUE(pumpUntil([&] {
            found.clear();
            return runCommand({"xdotool", "search", "--name", "^Layout Window$"}, &found) == 0 && !found.empty();
        })) << "xdotool did not find the window by its title";
        std::string xid = found.substr(0, found.find('\n'));
        // The picture kept shows the window drawn: the gradient's dark end in its filling view.
        const auto drawn = screenShowing("the window's gradient", [](const ScreenCapture& shot) {
            int dark = 0;
            for (int y = 192; y < 192 + 384; y += 2)
                for (int x = 256; x < 256 + 512; x += 2)
                    dark += std::abs(shot.red(x, y) - 134) <= 8 && std::abs(shot.green(x, y) - 144) <= 8 && std::abs(shot.blue(x, y) - 121) <= 8;
            return dark > 50;
        });
        EXPECT_TRUE(drawn);
        if (drawn) {
            EXPECT_TRUE(drawn->writePng(artefactFolder() / "layout-window.png"));
        }

        ASSERT_EQ(runCommand({"xdotool", "windowsize", xid, "700", "500"}), 0);
        ASSERT_TRUE(pumpUntil([&] { return window->frame().size == p::Size{700, 500}; }))
            << "the window is " << window->frame().width() << " × " << window->frame().height();
        // The filling view grew with the window.
        EXPECT_EQ(filler->frame(), (p::Rect{220, 10, 282 + 188, 364 + 116}));
        window->orderOut();
        pumpFor(50ms);
    }
    // A new window from the same layout opens at the size it was left at.
    auto again = windowLayoutClass().make();
    auto reopened = again->window().pointerAs<p::Window>();
    EXPECT_EQ(reopened->frame().size, (p::Size{700, 500}));

    reopened.reset();
    again.reset();
    session.reset();
    pumpFor(20ms);
    p::RunLoop::install_main(nullptr);
    std::filesystem::remove_all(config);
}

} // namespace
