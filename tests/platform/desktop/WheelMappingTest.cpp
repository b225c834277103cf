#include <gtest/gtest.h>

#include "platform/controls/ScrollView.h"
#include "platform/desktop/WheelMapping.h"

namespace p = qw::platform;
namespace w = qw::platform::desktop::WheelMapping;

namespace {

TEST(WheelMapping, StepsBecomePointsUpwardsAndToTheLeft)
{
    struct Case {
        GdkScrollDirection direction;
        double stepsX, stepsY;
        p::Point expected;
    };
    const double n = w::PointsPerStep;
    const Case cases[] = {
        {GDK_SCROLL_UP, 0, 0, {0, n}},
        {GDK_SCROLL_DOWN, 0, 0, {0, -n}},
        {GDK_SCROLL_LEFT, 0, 0, {n, 0}},
        {GDK_SCROLL_RIGHT, 0, 0, {-n, 0}},
        // A touchpad's fractions of a step, downwards and to the right.
        {GDK_SCROLL_SMOOTH, 0.25, 0.5, {-0.25 * n, -0.5 * n}},
        {GDK_SCROLL_SMOOTH, 0, -2, {0, 2 * n}},
    };
    for (const Case& c : cases) {
        p::Point d = w::deltas(c.direction, c.stepsX, c.stepsY);
        EXPECT_DOUBLE_EQ(d.x, c.expected.x) << c.direction;
        EXPECT_DOUBLE_EQ(d.y, c.expected.y) << c.direction;
    }
}

// One notch of the wheel moves a list by rows, not by a point or two.
TEST(WheelMapping, ANotchDownScrollsAListByAboutTwoRows)
{
    p::ScrollView scroll(p::Rect{0, 0, 350, 162});
    auto doc = std::make_shared<p::View>(p::Rect{0, 0, 350, 24 * 20});
    doc->setFlipped(true);
    scroll.setDocumentView(doc);
    p::Point d = w::deltas(GDK_SCROLL_DOWN);
    scroll.scrollWheel(p::Event::scroll({100, 80}, d.x, d.y));
    EXPECT_DOUBLE_EQ(scroll.documentVisibleRect().origin.y, w::PointsPerStep);
    EXPECT_GE(w::PointsPerStep / 24, 1.5);
}

} // namespace
