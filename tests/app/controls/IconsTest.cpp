/*
 * Checks that each image the screens name loads through NSImage's imageNamed: at its listed point
 * size and as a vector image. It also checks that an unknown name gives nil and a single log
 * entry, even when asked for twice. The imageNamed helper sends the class message through the
 * runtime.
 */
#include <gtest/gtest.h>

#include "common/LogCapture.h"
#include "platform/classes/PlatformValues.h"
#include "platform/graphics/Image.h"
#include "runtime/Runtime.h"

using qw::platform::Size;
using qw::runtime::Value;

namespace {

Value imageNamed(const char* name)
{
    return qw::runtime::Runtime::instance().classNamed("NSImage").send("imageNamed:", {Value(name)});
}

TEST(Icons, EveryIconTheScreensUseIsInTheBundleAtItsSize)
{
    struct Icon {
        const char* name;
        Size size;
    };
    // A name with the png extension loads the same 22 by 22 vector image as the bare name.
    const Icon icons[] = {
        {"Hamburger", {22, 22}},
        {"calendar", {20, 19}},
        {"icon_timer", {11, 12}},
        {"sidebar_icon_today", {32, 32}},
        {"sidebar_icon_plan_today", {32, 32}},
        {"sidebar_icon_plan_tomorrow", {32, 32}},
        {"sidebar_icon_settings", {32, 32}},
        {"MenuIcon", {22, 22}},
        {"MenuIconHighlight", {22, 22}},
        {"MenuIcon.png", {22, 22}},
    };
    for (const Icon& icon : icons) {
        SCOPED_TRACE(icon.name);
        auto image = qw::platform::imageFrom(imageNamed(icon.name));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->size(), icon.size);
        EXPECT_TRUE(image->isVector());
    }
}

TEST(Icons, AMissingImageIsNilAndLoggedOnce)
{
    qw::platform::LogCapture log;
    EXPECT_TRUE(imageNamed("no_such_icon").isNil());
    EXPECT_TRUE(imageNamed("no_such_icon").isNil());
    // Two failed lookups leave one log entry, so a missing name is reported only once.
    EXPECT_EQ(log.entries().size(), 1u);
    EXPECT_TRUE(log.contains("no_such_icon"));
}

} // namespace
