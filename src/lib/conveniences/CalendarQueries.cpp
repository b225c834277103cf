/*
 * Answers calendar questions about runtime::Time values by building a platform::Calendar in each
 * date's own zone and asking it for components, day starts, day arithmetic and month lengths. The
 * current-day helpers and the week and month boundaries all end in start_of_day, so they return
 * midnight in the zone of the date they were given. upto and downto walk between two dates by
 * applying delta repeatedly.
 */
#include "lib/conveniences/CalendarQueries.h"

#include "lib/support/time/DateAndTimeCalculations.h"
#include "platform/dates/Calendar.h"

namespace qw::conveniences {

using runtime::Time;

namespace {

// Built on every call from the date's own zone, so a UTC date and a local date at the same instant
// can read different fields.
platform::Calendar calendar_of(const Time& date)
{
    return platform::Calendar(platform::TimeZone::of(date));
}

} // namespace

Time today()
{
    return start_of_day(Time::now());
}

Time tomorrow()
{
    return start_of_day(delta(Time::now(), DeltaComponents {.days = 1}));
}

Time yesterday()
{
    return start_of_day(delta(Time::now(), DeltaComponents {.days = -1}));
}

void upto(const Time& from, const Time& last, const std::function<void(const Time&)>& block,
          const DeltaComponents& step)
{
    for (Time d = from; d <= last;) {
        block(d);
        Time next = delta(d, step);
        // A step that stays put or moves backwards, such as zero days, would otherwise loop
        // forever; here it ends the walk after the current date.
        if (next <= d)
            break;
        d = next;
    }
}

void downto(const Time& from, const Time& last, const std::function<void(const Time&)>& block,
            const DeltaComponents& step)
{
    for (Time d = from; d >= last;) {
        block(d);
        Time next = delta(d, step);
        if (next >= d)
            break;
        d = next;
    }
}

platform::TimeZone timezone(const Time& date)
{
    return platform::TimeZone::of(date);
}

int era(const Time& date)
{
    // The calendar may leave era unset; such dates count as common era.
    return calendar_of(date).components(date).era.value_or(1);
}

bool same_day(const Time& a, const Time& b)
{
    return a.day() == b.day() && a.month() == b.month() && a.year() == b.year() && era(a) == era(b);
}

bool leap_year(const Time& date)
{
    int y = date.year();
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

std::array<int, 3> date_array(const Time& date)
{
    return {date.year(), date.month(), date.day()};
}

std::array<int, 3> time_array(const Time& date)
{
    return {date.hour(), date.min(), date.sec()};
}

std::array<int, 6> datetime_array(const Time& date)
{
    return {date.year(), date.month(), date.day(), date.hour(), date.min(), date.sec()};
}

Time start_of_day(const Time& date)
{
    return calendar_of(date).start_of_day(date);
}

Time start_of_week(const Time& date, std::optional<support::Weekday> start)
{
    int back = support::days_to_week_start(date, start);
    return start_of_day(calendar_of(date).add(date, platform::Calendar::Unit::Day, -back));
}

Time start_of_month(const Time& date)
{
    // Day 17 gives an offset of -16, landing on day 1 before midnight is taken.
    return start_of_day(calendar_of(date).add(date, platform::Calendar::Unit::Day, 1 - date.day()));
}

int days_in_month(const Time& date)
{
    return calendar_of(date).days_in_month(date);
}

int days_in_year(const Time& date)
{
    return leap_year(date) ? 366 : 365;
}

} // namespace qw::conveniences
