#pragma once

#include <memory>
#include <optional>

#include "platform/controls/Control.h"
#include "platform/dates/Calendar.h"
#include "platform/graphics/Colour.h"
#include "runtime/Time.h"

namespace qw::platform {

// A date input. In the graphical (clock-and-calendar) style it shows a month as a grid
// of weeks that begin on the locale's first weekday, under a title with buttons for the
// previous month, today and the next month. Today's day is marked, the chosen day filled.
// A click on a day (or an arrow key while focused) chooses it, keeping the time of day,
// and sends the action. In the other styles it shows the date as text.
class DatePicker : public Control {
public:
    enum Style { TextFieldAndStepper = 0, ClockAndCalendar = 1, TextField = 2 };

    explicit DatePicker(Rect frame = {});
    explicit DatePicker(runtime::Class& cls, Rect frame = {});

    const runtime::Time& dateValue() const { return m_date; }
    // Also shows the date's month.
    void setDateValue(const runtime::Time& date);
    int datePickerStyle() const { return m_style; }
    void setDatePickerStyle(int style);
    bool isBordered() const { return m_bordered; }
    void setBordered(bool on);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool on);
    Colour backgroundColor() const { return m_background; }
    void setBackgroundColor(Colour c);
    Colour textColor() const { return m_textColor; }
    void setTextColor(Colour c);
    // The delegate the program gives the picker's cell (the picker is its own cell). The
    // picker proposes no dates for it to validate: every day of the grid may be chosen.
    std::shared_ptr<runtime::Object> cellDelegate() const { return m_cellDelegate.lock(); }
    void setCellDelegate(const std::shared_ptr<runtime::Object>& d) { m_cellDelegate = d; }
    const Calendar& calendar() const { return m_calendar; }
    void setCalendar(Calendar calendar);

    // The first day of the month on show.
    const runtime::Time& displayedMonth() const { return m_month; }
    void showPreviousMonth();
    void showNextMonth();
    // Chooses today (the day on the clock) and sends the action.
    void chooseToday();
    // Chooses the day (its time of day is replaced by the chosen date's) and sends the action.
    void chooseDay(const runtime::Time& day);

    // The grid: the day shown in cell (week, column), weeks 0 to 5 from the top, and
    // where a cell lies in the picker's coordinates.
    runtime::Time dayInCell(int week, int column) const;
    Rect cellRect(int week, int column) const;
    Rect previousButtonRect() const;
    Rect todayButtonRect() const;
    Rect nextButtonRect() const;

    bool acceptsFirstResponder() const override { return isEnabled(); }
    void mouseDown(const Event& event) override;
    void keyDown(const Event& event) override;
    Size intrinsicContentSize() const override;
    void drawRect(Painter& painter, const Rect& dirtyRect) override;

    static constexpr double HeaderHeight = 22;
    static constexpr double WeekdayRowHeight = 18;

private:
    runtime::Time firstOfMonth(const runtime::Time& t) const;
    bool sameDay(const runtime::Time& a, const runtime::Time& b) const;
    double rowHeight() const;
    void drawCalendar(Painter& painter);

    runtime::Time m_date;
    runtime::Time m_month;
    Calendar m_calendar;
    int m_style = TextFieldAndStepper;
    bool m_bordered = true;
    bool m_drawsBackground = false;
    Colour m_background = Colour::white();
    Colour m_textColor = Colour::black();
    std::weak_ptr<runtime::Object> m_cellDelegate;
};

} // namespace qw::platform
