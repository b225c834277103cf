/*
 * Drives the hamburger and sidebar menu buttons through the fixture's synthetic pointer events and
 * checks their colours, highlight state, focus, tracking areas and cursors. The hamburger is built
 * by class name through the runtime, configured by messages, and then reached as its native type;
 * the sidebar button is made directly. The cursor checks rely on the window choosing a cursor from
 * tracking rectangles as the pointer moves, and on a cursor set by message holding until the next
 * rectangle is crossed.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "app/controls/Palette.h"
#include "app/controls/QWHamburger.h"
#include "app/controls/QWHamburgerCell.h"
#include "app/controls/QWSidebarButton.h"
#include "app/controls/QWSidebarButtonCell.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/TextField.h"
#include "platform/graphics/Image.h"

using namespace qw;
using namespace qw::app;
using platform::Rect;
using runtime::Value;

namespace {

class MenuButtonsTest : public ControlsFixture {};

TEST_F(MenuButtonsTest, TheHamburgerShowsNoPressAndLeavesTheFieldFocused)
{
    auto field = std::make_shared<platform::TextField>(Rect{100, 300, 200, 24});
    window->contentView()->addSubview(field);
    // The field must hold focus before the press, so the test can show that clicking the hamburger
    // does not take focus away.
    ASSERT_TRUE(window->makeFirstResponder(field.get()));

    Value made = runtime::Runtime::instance().classNamed("QWHamburger").newInstance();
    made.send("setFrame:", {platform::rectValue({560, 360, 22, 22})});
    made.send("setCell:", {runtime::Runtime::instance().classNamed("QWHamburgerCell").newInstance()});
    made.send("setImage:", {runtime::Runtime::instance().classNamed("NSImage").send("imageNamed:", {Value("Hamburger")})});
    made.send("setTarget:", {Value(target)});
    made.send("setAction:", {Value("sidebar_toggle_action")});
    auto& button = made.as<QWHamburger>();
    ASSERT_NE(button.cell()->image(), nullptr);
    // The named image is expected at 22×22, the same size as the button's frame.
    EXPECT_EQ(button.cell()->image()->size(), (platform::Size{22, 22}));
    window->contentView()->addSubview(button.sharedFromThis());
    // A white background is set before the press so the next check shows the press clearing it to
    // no colour, not merely leaving it alone.
    button.setBackgroundColor(Palette::White);

    // (570, 370) lies inside the frame at (560, 360) sized 22×22.
    down({570, 370});
    EXPECT_EQ(button.backgroundColor(), std::nullopt);
    EXPECT_FALSE(button.cell()->isHighlighted());
    up({570, 370});
    // The action fires on release, and the fixture's `actions` list holds each selector its target
    // received.
    EXPECT_EQ(actions, std::vector<std::string>{"sidebar_toggle_action"});
    EXPECT_EQ(window->firstResponder(), field.get());
    move({570, 370});
    EXPECT_EQ(window->currentCursor(), platform::Cursor::PointingHand);
}

TEST_F(MenuButtonsTest, TheSidebarButtonFollowsThePointerWithItsFirstBounds)
{
    auto button = QWSidebarButton::make({20, 20, 200, 40});
    EXPECT_NE(std::dynamic_pointer_cast<QWSidebarButtonCell>(button->cell()), nullptr);
    window->contentView()->addSubview(button);
    // Exactly one tracking area exists once the button is in the view tree, in the button's own
    // coordinates with origin zero.
    ASSERT_EQ(button->trackingAreas().size(), 1u);
    EXPECT_EQ(button->trackingAreas()[0]->rect(), (Rect{0, 0, 200, 40}));

    // (100, 40) in the window falls inside the frame (20, 20, 200, 40); (100, 200) falls outside
    // it.
    move({100, 40});
    EXPECT_EQ(button->backgroundColor(), Palette::SidebarHover);
    EXPECT_EQ(button->backgroundColor()->space(), platform::Colour::Space::Device);
    EXPECT_EQ(window->currentCursor(), platform::Cursor::PointingHand);
    move({100, 200});
    EXPECT_EQ(button->backgroundColor(), Palette::SidebarRest);
    EXPECT_EQ(window->currentCursor(), platform::Cursor::Arrow);

    // Resized, it keeps the area of its first bounds.
    button->setFrame({20, 20, 400, 40});
    // x = 350 is inside the widened 400-wide frame but beyond the 200-wide area made at first, so
    // the hover colour does not come back.
    move({350, 40});
    EXPECT_EQ(button->backgroundColor(), Palette::SidebarRest);

    // Made by name without a frame: an empty area.
    Value byName = runtime::Runtime::instance().classNamed("QWSidebarButton").newInstance();
    // at(0) throws when there is no area, so a button made without tracking fails the test instead
    // of reading past the end.
    EXPECT_EQ(byName.as<QWSidebarButton>().trackingAreas().at(0)->rect(), (Rect{0, 0, 0, 0}));
}

TEST_F(MenuButtonsTest, ACursorSetByAViewHoldsUntilThePointerCrossesARectangle)
{
    window->setCursor(platform::Cursor::IBeam);
    EXPECT_EQ(window->currentCursor(), platform::Cursor::IBeam);
    Value hand = runtime::Runtime::instance().classNamed("NSCursor").send("pointingHandCursor");
    hand.send("set");
    EXPECT_EQ(window->currentCursor(), platform::Cursor::PointingHand);
    // (10, 10) crosses no tracking rectangle, so the pointing-hand cursor set by message stays.
    move({10, 10});
    EXPECT_EQ(window->currentCursor(), platform::Cursor::PointingHand);
}

} // namespace
