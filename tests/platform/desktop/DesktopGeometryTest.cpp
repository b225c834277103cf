#include <gtest/gtest.h>

#include "platform/desktop/DesktopGeometry.h"
#include "platform/desktop/ScreenMonitor.h"

namespace p = qw::platform;
namespace d = qw::platform::desktop;

namespace {

TEST(DesktopGeometry, GlobalCoordinatesStartAtThePrimaryMonitorsBottomLeftWithYUp)
{
    // The primary monitor is the right one of two, lower than the left one's top.
    d::DesktopGeometry g({1280, 200, 1920, 1080});
    struct Case {
        p::Rect global, gdk;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {1280, 200, 1920, 1080}}, // the primary monitor itself
        {{100, 200, 400, 300}, {1380, 780, 400, 300}},
        {{-1280, -100, 1280, 1024}, {0, 356, 1280, 1024}}, // the monitor on the left
    };
    for (const Case& c : cases) {
        EXPECT_EQ(g.toGdk(c.global), c.gdk);
        EXPECT_EQ(g.fromGdk(c.gdk), c.global);
    }
    EXPECT_EQ(g.pointFromGdk({1280, 1280}), p::Point(0, 0));
}

TEST(DesktopGeometry, ScreensListThePrimaryMonitorFirstWithWorkAreasAsVisibleFrames)
{
    std::vector<d::ScreenMonitor::Monitor> monitors = {
        {{0, 0, 1280, 1024}, {0, 0, 1280, 1024}, "left"},
        {{1280, 0, 1920, 1080}, {1280, 32, 1920, 1048}, "primary"}, // a 32-pixel panel at the top
    };
    auto screens = d::ScreenMonitor::screensFor(monitors, 1);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].name(), "primary");
    EXPECT_EQ(screens[0].frame(), p::Rect(0, 0, 1920, 1080));
    EXPECT_EQ(screens[0].visibleFrame(), p::Rect(0, 0, 1920, 1048));
    EXPECT_EQ(screens[1].frame(), p::Rect(-1280, 56, 1280, 1024));
    EXPECT_TRUE(d::ScreenMonitor::screensFor({}, 0).empty());
    EXPECT_EQ(d::ScreenMonitor::screensFor(monitors, 7)[0].name(), "left");
}

} // namespace
