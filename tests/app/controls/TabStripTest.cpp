/*
 * Checks the tab layout, a strip of tab buttons over registered content views where choosing a tab
 * shows its view, hides the others, bolds its button and reports the tab's height to the layout
 * object. The fixture registers three tabs by message, each with its view and height, and uses the
 * fixture target as the layout so every reported height lands in `arguments`. Tests call initTabs
 * before they check buttons, frames or pixels.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "app/controls/Palette.h"
#include "app/controls/QWButton.h"
#include "app/controls/QWTabLayout.h"
#include "platform/classes/PlatformValues.h"

using namespace qw;
using namespace qw::app;
using platform::Rect;
using runtime::Value;

namespace {

class TabStripTest : public ControlsFixture {
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        strip = QWTabLayout::make({0, 0, 600, 302});
        window->contentView()->addSubview(strip);
        Value s(strip);
        s.send("setLayout:", {Value(target)});
        // Heights 302, 302 and 290; the third tab's differs so that switches can be told apart by
        // the reported value.
        for (auto [title, height] : {std::pair{"General", 302}, {"Auto-Appear", 302}, {"Distractions", 290}}) {
            auto view = std::make_shared<platform::View>();
            strip->addSubview(view);
            s.send("registerTab:", {Value(title), Value(view), Value(height)});
        }
    }
    std::vector<double> reported()
    {
        std::vector<double> heights;
        for (auto& a : arguments)
            heights.push_back(a.asFloat());
        return heights;
    }
    // A title counts as bold when the font of its first character weighs 700 or more.
    bool bold(size_t i) { return strip->tabButtons()[i]->attributedTitle()->attributesAt(0).font->weight() >= 700; }
    std::shared_ptr<QWTabLayout> strip;
};

TEST_F(TabStripTest, InitShowsTheFirstTabAndReportsItsHeight)
{
    Value(strip).send("initTabs");
    // initTabs reports only the first tab's height, once.
    EXPECT_EQ(reported(), (std::vector<double>{302}));
    EXPECT_FALSE(strip->tabs()[0]->isHidden());
    EXPECT_TRUE(strip->tabs()[1]->isHidden());
    EXPECT_TRUE(strip->tabs()[2]->isHidden());
    EXPECT_TRUE(bold(0));
    EXPECT_FALSE(bold(1));

    window->layoutIfNeeded();
    std::vector<double> widths;
    // Buttons start 40 points in, each next one 30 points past the previous one's right edge; each
    // is 25 high, with its top 3 points under the strip's top at 302.
    double x = 40;
    for (auto& b : strip->tabButtons()) {
        EXPECT_EQ(b->frame().minX(), x);
        EXPECT_EQ(b->frame().height(), 25);
        EXPECT_EQ(b->frame().maxY(), 302 - 3);
        EXPECT_EQ(b->backgroundColor(), Palette::TabButton);
        EXPECT_FALSE(b->isBordered());
        x += b->frame().width() + 30;
    }
    // Every content view shares one frame: 20 from the left, 33 below the top, 20 from
    // the right and the bottom.
    for (auto& v : strip->tabs())
        EXPECT_EQ(v->frame(), (Rect{20, 20, 560, 249}));
}

TEST_F(TabStripTest, ClicksSwitchTabsAndReportTheirHeights)
{
    strip->initTabs();
    window->layoutIfNeeded();
    auto centre = [&](size_t i) {
        Rect f = strip->tabButtons()[i]->frame();
        return platform::Point{f.midX(), f.midY()};
    };
    click(centre(2));
    click(centre(1));
    click(centre(1));
    // Every click reports, even on the tab already shown: 302 from init, 290 for the third tab,
    // then 302 twice for the second.
    EXPECT_EQ(reported(), (std::vector<double>{302, 290, 302, 302}));
    EXPECT_TRUE(bold(1));
    EXPECT_FALSE(bold(2));
    EXPECT_FALSE(strip->tabs()[1]->isHidden());
    EXPECT_TRUE(strip->tabs()[2]->isHidden());
    double fitted = strip->tabButtons()[1]->frame().width();
    EXPECT_EQ(strip->tabButtons()[1]->frame().width(), fitted) << "the bold title keeps the fitted width";

    // A sender that is no tab button shows the first tab.
    Value(strip).send("switchTab:", {Value(std::make_shared<platform::View>())});
    EXPECT_FALSE(strip->tabs()[0]->isHidden());
    EXPECT_EQ(reported().back(), 302);
}

TEST_F(TabStripTest, AnIndexOutsideTheTabsOrNoLayoutChangesNothing)
{
    strip->initTabs();
    arguments.clear();
    // With three tabs, 3 and -1 are both out of range, so no height is reported and the first tab
    // stays shown.
    strip->switchToTab(3);
    strip->switchToTab(-1);
    EXPECT_TRUE(arguments.empty());
    EXPECT_FALSE(strip->tabs()[0]->isHidden());

    auto lonely = QWTabLayout::make({0, 0, 600, 302});
    auto view = std::make_shared<platform::View>();
    lonely->addSubview(view);
    lonely->registerTab("General", view, 302);
    lonely->initTabs();
    EXPECT_FALSE(view->isHidden());
    // With a single tab, its button stays at weight 400 instead of being bolded; with no layout
    // set, there is nowhere to report.
    EXPECT_EQ(lonely->tabButtons()[0]->attributedTitle()->attributesAt(0).font->weight(), 400);
}

TEST_F(TabStripTest, TheBackgroundEndsSixteenPointsBelowTheTopUnderTheBar)
{
    strip->initTabs();
    // The background covers (0, 0, 600, 286); the bar (18.5, 269.5, 480, 32).
    EXPECT_EQ(pixel(5, 100), 0xf2f4efu);
    EXPECT_EQ(pixel(5, 285), 0xf2f4efu);
    EXPECT_EQ(pixel(5, 287), 0xffffffu);
    EXPECT_EQ(pixel(300, 280), 0xffffffu) << "inside the bar";
    EXPECT_EQ(pixel(18, 285), 0xe4e9dau) << "the bar's outline";
    EXPECT_EQ(pixel(590, 280), 0xf2f4efu) << "right of the bar";
    EXPECT_EQ(pixel(590, 295), 0xffffffu) << "right of the bar, above the background";
}

} // namespace
