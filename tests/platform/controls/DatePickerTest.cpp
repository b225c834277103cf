/*
 * Checks the calendar date picker in its clock-and-calendar style. It covers the layout of the day
 * grid under Sunday-first and Monday-first locales, choosing days by clicking grid cells, browsing
 * months with the month and today buttons, moving the date with arrow keys, and the runtime
 * messages by name. The fixture places the picker in the window and wires its action to the
 * recording target, so each choice shows up in actions.
 */
#include <gtest/gtest.h>

#include "platform/controls/ControlFixture.h"
#include "platform/controls/DatePicker.h"
#include "platform/dates/Locale.h"
#include "platform/foundation/ClockInstallation.h"
#include "platform/foundation/FakeClock.h"

using namespace qw::platform;
using qw::runtime::Time;
using qw::runtime::Value;

class DatePickerTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        picker = std::make_shared<DatePicker>(Rect{8, 3, 150, 148});
        picker->setDatePickerStyle(DatePicker::ClockAndCalendar);
        picker->setBordered(false);
        picker->setTarget(target);
        picker->setAction("date_action");
        window->contentView()->addSubview(picker);
    }
    // cellRect is in the picker's coordinates, and converting to a null view gives window
    // coordinates, where click events are placed.
    Point centre(int week, int column) { return picker->convertPointToView(picker->cellRect(week, column).center(), nullptr); }
    std::string ymd(const Time& t)
    {
        auto c = picker->calendar().components(t);
        // Fields are dereferenced without checks and printed unpadded, so the first of December
        // reads "2026-12-1".
        return std::to_string(*c.year) + "-" + std::to_string(*c.month) + "-" + std::to_string(*c.day);
    }
    std::shared_ptr<DatePicker> picker;
};

TEST_F(DatePickerTest, TheGridStartsOnTheLocalesFirstWeekday)
{
    picker->setDateValue(Time::local(2026, 12, 12, 9, 30));
    // December 2026 begins on a Tuesday: a Sunday-first week shows Nov 29 and 30 first.
    EXPECT_EQ(ymd(picker->dayInCell(0, 0)), "2026-11-29");
    EXPECT_EQ(ymd(picker->dayInCell(0, 2)), "2026-12-1");
    // The grid holds 6 × 7 = 42 cells from Nov 29, so the last cell is Nov 29 plus 41 days: Jan 9.
    EXPECT_EQ(ymd(picker->dayInCell(5, 6)), "2027-1-9");
    // A Monday-first locale moves the grid by a day.
    picker->setCalendar(Calendar(TimeZone::local(), *Locale::named("de_DE")));
    EXPECT_EQ(ymd(picker->dayInCell(0, 0)), "2026-11-30");
    EXPECT_EQ(ymd(picker->dayInCell(0, 1)), "2026-12-1");
}

TEST_F(DatePickerTest, AClickOnADayChoosesItKeepingTheTimeAndSendsTheAction)
{
    picker->setDateValue(Time::local(2026, 12, 12, 9, 30));
    // Week 0 starts Nov 29 and week 2 starts Dec 13; column 5 adds five days, giving Dec 18.
    click(centre(2, 5)); // the third week's Friday: Dec 18
    EXPECT_EQ(picker->dateValue(), Time::local(2026, 12, 18, 9, 30));
    EXPECT_EQ(actions, std::vector<std::string>{"date_action"});

    // The next month's button shows January without choosing; a day there chooses.
    click(picker->convertPointToView(picker->nextButtonRect().center(), nullptr));
    EXPECT_EQ(ymd(picker->displayedMonth()), "2027-1-1");
    EXPECT_EQ(actions.size(), 1u);
    // January 2027 begins on a Friday, so the Sunday-first grid starts Dec 27 and cell (0, 5) is
    // Jan 1.
    click(centre(0, 5)); // Friday, Jan 1
    EXPECT_EQ(picker->dateValue(), Time::local(2027, 1, 1, 9, 30));
    click(picker->convertPointToView(picker->previousButtonRect().center(), nullptr));
    click(picker->convertPointToView(picker->previousButtonRect().center(), nullptr));
    // Each previous click steps back one month: January, then December, then November.
    EXPECT_EQ(ymd(picker->displayedMonth()), "2026-11-1");

    // Today's button chooses the day on the clock.
    FakeClock clock(std::chrono::seconds(Time::local(2026, 7, 4, 15, 0).to_i()));
    ClockInstallation installed(clock);
    click(picker->convertPointToView(picker->todayButtonRect().center(), nullptr));
    // Only the day comes from the clock; the 9:30 time carries over from the date already chosen.
    EXPECT_EQ(picker->dateValue(), Time::local(2026, 7, 4, 9, 30));
    // The three actions are Dec 18, Jan 1 and July 4; the month-button clicks add none.
    EXPECT_EQ(actions.size(), 3u);

    // Arrow keys move the chosen day while the picker has the focus.
    window->makeFirstResponder(picker.get());
    // Down moves the date one week on: July 4 becomes July 11.
    key("", KeyCode::DownArrow);
    EXPECT_EQ(picker->dateValue(), Time::local(2026, 7, 11, 9, 30));
}

TEST_F(DatePickerTest, DatesByName)
{
    Value p(picker);
    p.send("setDateValue:", {Value(Time::local(2026, 2, 28, 8, 0))});
    EXPECT_EQ(p.send("dateValue").asTime(), Time::local(2026, 2, 28, 8, 0));
    p.send("cell").send("setDelegate:", {Value(target)});
    EXPECT_EQ(picker->cellDelegate(), target);
    // The style set in SetUp reads back by name as the integer 1.
    EXPECT_EQ(p.send("datePickerStyle").asInteger(), 1);
}
