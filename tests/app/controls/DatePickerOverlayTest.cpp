/*
 * Tests the date-picker overlay: a hidden shell holding a bordered card and a clock-and-calendar
 * control, which is placed beside another view when opened. The fixture builds the picker by class
 * name through alloc and init, gives it the window's content view as parent and adds it there. It
 * then adds a 600 by 400 panel with a small button inside to act as the anchor. Each test drives
 * the picker directly or by runtime message, then checks its frame, visibility, place among the
 * content view's subviews, and whether calendar actions reach the fixture's target.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "app/controls/Palette.h"
#include "app/controls/QWDatePicker.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/DatePicker.h"
#include "runtime/Time.h"

#include <cmath>

using namespace qw;
using namespace qw::app;
using platform::Rect;
using runtime::Value;

namespace {

class DatePickerOverlayTest : public ControlsFixture {
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        // As the window controller makes it: alloc, init, parent, added hidden.
        Value made = runtime::Runtime::instance().classNamed("QWDatePicker").send("alloc").send("init");
        Value content(window->contentView());
        made.send("setParent:", {content});
        content.send("addSubview:", {made});
        // Later checks compare this pointer with the content view's subviews, so it has to be the
        // same instance the runtime added.
        picker = made.pointerAs<QWDatePicker>();
        panel = std::make_shared<platform::View>(Rect{0, 0, 600, 400});
        window->contentView()->addSubview(panel);
        // The button's right edge is at x 300, and placement starts from it: an x offset of 5
        // gives 305, and -10 gives 290.
        button = std::make_shared<platform::View>(Rect{280, 386, 20, 28});
        panel->addSubview(button);
    }
    std::shared_ptr<QWDatePicker> picker;
    std::shared_ptr<platform::View> panel;
    std::shared_ptr<platform::View> button;
};

TEST_F(DatePickerOverlayTest, AFreshPickerIsAHiddenCardShowingToday)
{
    EXPECT_TRUE(picker->isHidden());
    // The card sits 2 points in from each side: 2 + 154 + 2 = 158 wide and 2 + 152 + 2 = 156 high.
    EXPECT_EQ(picker->frame(), (Rect{0, 0, 158, 156}));
    ASSERT_EQ(picker->subviews().size(), 2u);
    auto& card = static_cast<platform::Box&>(*picker->subviews()[0]);
    EXPECT_EQ(card.frame(), (Rect{2, 2, 154, 152}));
    EXPECT_EQ(card.borderType(), platform::Box::LineBorder);
    EXPECT_EQ(card.borderColor(), Palette::PickerBorder);
    EXPECT_EQ(picker->subviews()[1], picker->picker());
    EXPECT_EQ(picker->picker()->frame(), (Rect{8, 3, 150, 148}));
    EXPECT_EQ(picker->picker()->datePickerStyle(), platform::DatePicker::ClockAndCalendar);
    // The calendar starts at the current time; five seconds of slack covers the gap between making
    // the picker and this check.
    EXPECT_LT(std::abs(runtime::Time::now() - picker->picker()->dateValue()), 5.0);
    EXPECT_EQ(picker->fillColor(), Palette::PickerShell);
    EXPECT_EQ(picker->cornerRadius(), 8);
}

TEST_F(DatePickerOverlayTest, OpeningPlacesItBesideTheViewWhateverTheEdgeAndInFront)
{
    // Every edge name, including one the code does not know, must give the same frame, so the edge
    // argument does not change this placement.
    for (const char* edge : {"right", "bottom", "left", "anything"}) {
        SCOPED_TRACE(edge);
        // Hiding and resetting the origin each round makes every edge start from the same state,
        // so a frame left over from the last round cannot pass.
        picker->hide();
        picker->setPosition(0, 0);
        Value(picker).send("positionRelativeTo:edge:x:y:", {Value(button), Value(edge), Value(5), Value(65)});
        EXPECT_EQ(picker->frame(), (Rect{305, 387, 158, 156}));
        EXPECT_FALSE(picker->isHidden());
        // The last subview is drawn in front, so opening must raise the picker to the end of the
        // list.
        EXPECT_EQ(window->contentView()->subviews().back(), picker);
    }
    // Opened twice: one copy, the front-most.
    picker->positionRelativeTo(*button, "right", -10, -20);
    // The y origin follows the y offset one for one: 65 gives 387 and -20 gives 302.
    EXPECT_EQ(picker->frame().origin, (platform::Point{290, 302}));
    // Opening again must move the picker to the front rather than add it a second time.
    int copies = 0;
    for (auto& v : window->contentView()->subviews())
        copies += v == picker;
    EXPECT_EQ(copies, 1);
}

TEST_F(DatePickerOverlayTest, ATargetWithoutAreaOnlyBringsItForward)
{
    picker->setPosition(40, 50);
    auto flat = std::make_shared<platform::View>(Rect{100, 100, 0, 20});
    panel->addSubview(flat);
    // The target is zero wide and has no area to sit beside, so the origin stays at 40, 50, while
    // the picker is still shown and raised.
    picker->positionRelativeTo(*flat, "right", 5, 65);
    EXPECT_EQ(picker->frame().origin, (platform::Point{40, 50}));
    EXPECT_FALSE(picker->isHidden());
    EXPECT_EQ(window->contentView()->subviews().back(), picker);
}

TEST_F(DatePickerOverlayTest, ShowAloneKeepsItHiddenAndTheDateAndActionGoToTheCalendar)
{
    // Sent on its own, show raises the picker but does not unhide it.
    Value(picker).send("show");
    EXPECT_TRUE(picker->isHidden());
    EXPECT_EQ(window->contentView()->subviews().back(), picker);

    // 40 days of 86400 seconds each before now, a value that cannot match the default of today.
    runtime::Time day = runtime::Time::now() - 40 * 86400.0;
    Value(picker).send("setDateValue:", {Value(day)});
    EXPECT_EQ(Value(picker).send("dateValue"), Value(day));
    Value(picker).send("setTarget:", {Value(target)});
    Value(picker).send("setAction:", {Value("dateSelected")});
    // The picker answers cell with its inner calendar control, which is where the date, target and
    // action were forwarded.
    EXPECT_EQ(Value(picker).send("cell"), Value(picker->picker()));
    picker->positionRelativeTo(*button, "right", 5, 65);
    // Choosing today in the inner calendar reports the action set on the picker, which shows the
    // forwarded target and action are the ones the calendar uses.
    picker->picker()->chooseToday();
    EXPECT_EQ(actions, std::vector<std::string>{"dateSelected"});
}

} // namespace
