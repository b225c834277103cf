/*
 * Shows a date either as one line of short date and time text or, in ClockAndCalendar style, as a
 * month grid of six weeks of seven days below a header and a weekday row. m_date is the chosen
 * moment and m_month the first day of the month on show; setDateValue and setCalendar keep them in
 * step, the header buttons move m_month alone. Clicks and arrow keys go through chooseDay, which
 * keeps the time of day and then sends the action. Hit testing and drawing share the same layout
 * rectangles.
 */
#include "platform/controls/DatePicker.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/dates/DateFormatter.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"

namespace qw::platform {

using runtime::Time;

namespace {
const Colour Accent = Colour(0.23, 0.47, 0.93);
const Colour TodayRed = Colour(0.92, 0.23, 0.19);
// The grid always has six rows, so its height does not change from month to month.
constexpr int Weeks = 6;
} // namespace

DatePicker::DatePicker(Rect frame) : DatePicker(platformClass("NSDatePicker"), frame) {}

DatePicker::DatePicker(runtime::Class& cls, Rect frame) : Control(cls, frame), m_date(Time::now())
{
    m_month = firstOfMonth(m_date);
}

// If the calendar cannot build the first of the month, the moment itself is used.
Time DatePicker::firstOfMonth(const Time& t) const
{
    DateComponents c = m_calendar.components(t);
    DateComponents first;
    first.year = c.year;
    first.month = c.month;
    first.day = 1;
    return m_calendar.date_from(first).value_or(t);
}

// Compares calendar components, so the time of day is ignored.
bool DatePicker::sameDay(const Time& a, const Time& b) const
{
    DateComponents x = m_calendar.components(a), y = m_calendar.components(b);
    return x.year == y.year && x.month == y.month && x.day == y.day;
}

void DatePicker::setDateValue(const Time& date)
{
    m_date = date;
    m_month = firstOfMonth(date);
    setNeedsDisplay();
}

void DatePicker::setDatePickerStyle(int style)
{
    m_style = style;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void DatePicker::setBordered(bool on)
{
    m_bordered = on;
    setNeedsDisplay();
}

void DatePicker::setDrawsBackground(bool on)
{
    m_drawsBackground = on;
    setNeedsDisplay();
}

void DatePicker::setBackgroundColor(Colour c)
{
    m_background = c;
    setNeedsDisplay();
}

void DatePicker::setTextColor(Colour c)
{
    m_textColor = c;
    setNeedsDisplay();
}

// The month is worked out again because the same moment can fall in another month under a
// different calendar or time zone.
void DatePicker::setCalendar(Calendar calendar)
{
    m_calendar = std::move(calendar);
    m_month = firstOfMonth(m_date);
    setNeedsDisplay();
}

void DatePicker::showPreviousMonth()
{
    m_month = m_calendar.add(m_month, Calendar::Unit::Month, -1);
    setNeedsDisplay();
}

void DatePicker::showNextMonth()
{
    m_month = m_calendar.add(m_month, Calendar::Unit::Month, 1);
    setNeedsDisplay();
}

void DatePicker::chooseToday() { chooseDay(Time::now()); }

// Only the day comes from `day`; hour through nanosecond stay those of the current date.
void DatePicker::chooseDay(const Time& day)
{
    DateComponents d = m_calendar.components(day);
    DateComponents time = m_calendar.components(m_date);
    DateComponents chosen;
    chosen.year = d.year;
    chosen.month = d.month;
    chosen.day = d.day;
    chosen.hour = time.hour;
    chosen.minute = time.minute;
    chosen.second = time.second;
    chosen.nanosecond = time.nanosecond;
    if (auto date = m_calendar.date_from(chosen))
        setDateValue(*date);
    // The action is sent even when the date could not be built and stays unchanged.
    sendAction();
}

Time DatePicker::dayInCell(int week, int column) const
{
    int weekday = m_calendar.components(m_month).weekday.value_or(1);
    // Example: the 1st falls on weekday 4 and the first weekday is 1, so lead is 3 and cell (0, 3)
    // is the 1st; with first weekday 2, lead is 2.
    int lead = (weekday - m_calendar.first_weekday() + 7) % 7;
    return m_calendar.add(m_month, Calendar::Unit::Day, week * 7 + column - lead);
}

double DatePicker::rowHeight() const
{
    // Clamped at zero when the view is shorter than the header and weekday rows.
    return std::max(0.0, (bounds().height() - HeaderHeight - WeekdayRowHeight) / Weeks);
}

// Rectangles below are measured from the top edge and turned into the picker's
// (bottom-up) coordinates.
Rect DatePicker::cellRect(int week, int column) const
{
    Rect b = bounds();
    double w = b.width() / 7;
    double h = rowHeight();
    double top = HeaderHeight + WeekdayRowHeight + week * h;
    // Week 0 starts right under the header and weekday row; y counts down from maxY because the
    // picker is not flipped.
    return {b.minX() + column * w, b.maxY() - top - h, w, h};
}

Rect DatePicker::previousButtonRect() const
{
    Rect b = bounds();
    // Three 16-wide buttons fill the last 48 points of the header: previous, today, next from left
    // to right.
    return {b.maxX() - 48, b.maxY() - HeaderHeight, 16, HeaderHeight};
}

Rect DatePicker::todayButtonRect() const { return previousButtonRect().offsetBy(16, 0); }

Rect DatePicker::nextButtonRect() const { return previousButtonRect().offsetBy(32, 0); }

void DatePicker::mouseDown(const Event& event)
{
    // Only the calendar style reacts to clicks, and only while enabled.
    if (!isEnabled() || m_style != ClockAndCalendar)
        return;
    Point p = convertPointFromView(event.locationInWindow(), nullptr);
    if (previousButtonRect().contains(p))
        return showPreviousMonth();
    if (todayButtonRect().contains(p))
        return chooseToday();
    if (nextButtonRect().contains(p))
        return showNextMonth();
    // A click outside the buttons and the grid does nothing.
    for (int week = 0; week < Weeks; ++week)
        for (int column = 0; column < 7; ++column)
            if (cellRect(week, column).contains(p))
                return chooseDay(dayInCell(week, column));
}

void DatePicker::keyDown(const Event& event)
{
    int days = 0;
    switch (event.keyCode()) {
    case KeyCode::LeftArrow: days = -1; break;
    case KeyCode::RightArrow: days = 1; break;
    case KeyCode::UpArrow: days = -7; break;
    case KeyCode::DownArrow: days = 7; break;
    // Other keys go to Control; arrows on a disabled picker are swallowed without moving the date.
    default: Control::keyDown(event); return;
    }
    if (isEnabled())
        chooseDay(m_calendar.add(m_date, Calendar::Unit::Day, days));
}

Size DatePicker::intrinsicContentSize() const
{
    if (m_style == ClockAndCalendar)
        return {139, 148};
    return {120, 22};
}

void DatePicker::drawRect(Painter& painter, const Rect&)
{
    Rect b = bounds();
    // Background and border are drawn in both styles.
    if (m_drawsBackground)
        painter.fillRect(b, m_background);
    if (m_bordered)
        painter.strokeRect(b, Colour(0, 0, 0, 0.25));
    if (m_style == ClockAndCalendar) {
        drawCalendar(painter);
        return;
    }
    // Short date and short time, in the calendar's locale and time zone.
    auto text = DateFormatter::with_style(DateFormatter::Style::Short, DateFormatter::Style::Short, m_calendar.locale(),
                                          m_calendar.time_zone())
                    .format(m_date);
    double h = TextMeasurer::current().measure(text, font()).height;
    painter.drawText(text, {b.minX() + 4, b.midY() - h / 2, b.width() - 8, h}, font(), m_textColor);
}

void DatePicker::drawCalendar(Painter& painter)
{
    Rect b = bounds();
    Colour dim = m_textColor.with_alpha(0.35);
    auto centred = [&](const std::string& text, const Rect& r, const Font& f, Colour c) {
        double h = TextMeasurer::current().measure(text, f).height;
        painter.drawText(text, {r.minX(), r.midY() - h / 2, r.width(), h}, f, c, TextAlignment::Center);
    };

    // The month and year, and the three buttons.
    DateComponents month = m_calendar.components(m_month);
    auto months = m_calendar.locale().month_symbols();
    // Months are numbered from 1, so month 1 is symbol 0.
    std::string title = months.at(static_cast<size_t>(month.month.value_or(1) - 1)) + " " + std::to_string(month.year.value_or(0));
    Font titleFont = Font::boldSystem(12);
    double th = TextMeasurer::current().measure(title, titleFont).height;
    // The title's width leaves 54 points for the 48-point button strip and a margin.
    painter.drawText(title, {b.minX() + 6, b.maxY() - HeaderHeight / 2 - th / 2, b.width() - 54, th}, titleFont, m_textColor);
    Colour control = m_textColor.with_alpha(0.55);
    Rect prev = previousButtonRect(), next = nextButtonRect(), today = todayButtonRect();
    painter.fillPath(Path::polygon({{prev.midX() + 3, prev.midY() + 4}, {prev.midX() + 3, prev.midY() - 4}, {prev.midX() - 3, prev.midY()}}), control);
    painter.fillPath(Path::polygon({{next.midX() - 3, next.midY() + 4}, {next.midX() - 3, next.midY() - 4}, {next.midX() + 3, next.midY()}}), control);
    painter.fillPath(Path::oval({today.midX() - 3, today.midY() - 3, 6, 6}), control);

    // The weekday initials, starting with the locale's first weekday.
    auto weekdays = m_calendar.locale().short_weekday_symbols();
    Font small = Font::system(10);
    for (int column = 0; column < 7; ++column) {
        // Weekdays are numbered from 1; with first weekday 2 the columns show symbols 1 to 6, then
        // 0.
        size_t index = static_cast<size_t>((m_calendar.first_weekday() - 1 + column) % 7);
        // Keeps the first two bytes of each short name.
        std::string name = weekdays.at(index).substr(0, 2);
        Rect cell = cellRect(0, column);
        // The row takes its x and width from the grid's column and its own y under the header.
        centred(name, {cell.minX(), b.maxY() - HeaderHeight - WeekdayRowHeight, cell.width(), WeekdayRowHeight}, small, dim);
    }

    Time now = Time::now();
    Font dayFont = Font::system(11);
    for (int week = 0; week < Weeks; ++week)
        for (int column = 0; column < 7; ++column) {
            Time day = dayInCell(week, column);
            DateComponents d = m_calendar.components(day);
            Rect cell = cellRect(week, column);
            bool inMonth = d.month == month.month;
            bool chosen = sameDay(day, m_date);
            bool isToday = sameDay(day, now);
            // Days of the adjoining months are dimmed and today is red; the chosen day gets a
            // filled square, red if it is also today, with white text.
            Colour ink = !inMonth ? dim : isToday ? TodayRed : m_textColor;
            if (chosen) {
                // The square is the cell's shorter side less 2, so it never touches the
                // neighbouring cells.
                double side = std::min(cell.width(), cell.height()) - 2;
                painter.fillPath(Path::roundedRect({cell.midX() - side / 2, cell.midY() - side / 2, side, side}, 4, 4),
                                 isToday ? TodayRed : Accent);
                ink = Colour::white();
            }
            centred(std::to_string(d.day.value_or(0)), cell, dayFont, ink);
        }
}

} // namespace qw::platform
