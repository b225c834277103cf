/*
 * Tests the home screen's day picker end to end. Clicking its icon opens the shared calendar
 * beside it. A day the picker accepts retitles home, renumbers the icon and reloads the task list,
 * and the calendar closes 250 ms later. A day it refuses leaves everything as it was and the
 * calendar open. The fixture helpers start the app on home and measure the title and icon after
 * each layOut, and a panel switch closes the calendar and returns home to today.
 */
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/controls/QWDatePicker.h"
#include "app/controls/QWImageButton.h"
#include "app/screens/PlanningFixture.h"
#include "app/screens/home/HomeLayout.h"
#include "app/screens/tasklist/QWTaskListDatePicker.h"
#include "app/screens/tasklist/QWTaskListView.h"
#include "platform/controls/DatePicker.h"
#include "platform/controls/TextView.h"
#include "platform/graphics/TextLayout.h"
#include "runtime/Time.h"

using namespace qw::testing;
using qw::platform::Rect;
using qw::runtime::Time;
using qw::runtime::Value;

namespace {

class DayPickerTest : public PlanningFixture {
protected:
    void showHome()
    {
        start();
        panel().switchPanelView("home");
        layOut();
    }
    qw::app::QWTaskListDatePicker& picker() { return *home().picker(); }
    qw::app::QWDatePicker& calendar() { return qw::app::Globals::datepicker().as<qw::app::QWDatePicker>(); }
    std::string title() { return home().layout()->get(Value::symbol("title")).pointerAs<qw::platform::TextView>()->string(); }
    // The icon's left edge from the home view's, and the title's drawn width.
    double iconLeft() { return onScreen(picker()).minX() - onScreen(*home().view()).minX(); }
    double titleWidth()
    {
        auto view = home().layout()->get(Value::symbol("title")).pointerAs<qw::platform::TextView>();
        // Measured from the view's current string and font rather than its frame, so the width
        // follows whichever title is shown.
        return qw::platform::TextLayout(view->string(), view->font(), 0, 0, qw::platform::TextAlignment::Left).width();
    }
};

} // namespace

TEST_F(DayPickerTest, APickedDayRetitlesLoadsAndClosesTheCalendarAQuarterSecondLater)
{
    // Two tasks on the 12th and one on today's 13th, so the row counts below show which day was
    // loaded.
    addTask("2026-12-12", "Done yesterday", "done");
    addTask("2026-12-12", "Left yesterday");
    addTask("2026-12-13", "Today's");
    showHome();
    // The icon sits 40 points past the title's drawn width, so it moves whenever the title changes
    // length.
    EXPECT_EQ(iconLeft(), titleWidth() + 20 + 20);

    // A click on the icon opens the shared calendar beside it.
    click(picker());
    layOut();
    ASSERT_TRUE(picker().isOpen());
    EXPECT_FALSE(calendar().isHidden());
    EXPECT_EQ(picker().button()->alphaValue(), 1.0);
    const Rect icon = onScreen(picker());
    const Rect card = onScreen(calendar());
    // The card stands 5 points right of the icon, its middle 65 points lower in y than the icon's.
    EXPECT_EQ(card.minX(), icon.maxX() + 5);
    EXPECT_EQ(card.midY(), icon.midY() - 65);

    // Yesterday: its title, its number, its tasks; the icon follows the longer title.
    calendar().picker()->chooseDay(Time::local(2026, 12, 12, 10));
    layOut();
    EXPECT_EQ(title(), "What You Did Yesterday");
    EXPECT_EQ(picker().number()->string(), "12");
    EXPECT_EQ(home().taskList()->activeDate(), std::optional<std::string>("2026-12-12"));
    EXPECT_EQ(home().taskList()->taskViews().size(), 2u);
    EXPECT_EQ(panel().view()->frame().height(), 236);
    EXPECT_EQ(iconLeft(), titleWidth() + 40);
    // Splitting the wait into 249 ms and 1 ms pins the close at exactly 250 ms, not merely some
    // time later.
    loop_.advance(std::chrono::milliseconds(249));
    EXPECT_FALSE(calendar().isHidden());
    loop_.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(calendar().isHidden());
    EXPECT_FALSE(picker().isOpen());
    EXPECT_EQ(picker().button()->alphaValue(), 0.5);

    // The day after tomorrow is not taken: the calendar stays open on it.
    click(picker());
    calendar().picker()->chooseDay(Time::local(2026, 12, 15, 10));
    // Waiting 300 ms, past the 250 ms close delay, shows that a refused day schedules no close.
    loop_.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(title(), "What You Did Yesterday");
    EXPECT_TRUE(picker().isOpen());
    EXPECT_FALSE(calendar().isHidden());

    // A switch closes it for the picker that opened it; home again shows today.
    panel().switchPanelView("plan");
    // No time passes here, so the switch itself closes the calendar rather than a timer.
    EXPECT_TRUE(calendar().isHidden());
    EXPECT_FALSE(picker().isOpen());
    EXPECT_EQ(picker().button()->alphaValue(), 0.5);
    panel().switchPanelView("home");
    layOut();
    EXPECT_EQ(title(), "What You're Doing Today");
    EXPECT_EQ(picker().number()->string(), "13");
    EXPECT_EQ(home().taskList()->taskViews().size(), 1u);
}
