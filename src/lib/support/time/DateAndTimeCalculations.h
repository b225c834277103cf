#pragma once

#include <concepts>
#include <optional>

#include "lib/support/time/Date.h"
#include "lib/support/time/TimeCalculations.h"
#include "lib/support/time/Weekday.h"
#include "runtime/Time.h"

// Relative navigation shared by times and dates: so many days, weeks, months or years on
// or back, the first and last day of a week, month, quarter or year, and today, past and
// future. A time keeps its wall-clock time through plain moves; the operations that name
// a whole day set it to 00:00:00 (beginnings) or 23:59:59.999999999 (ends). A date stays
// a date. Weeks start on `Date::beginning_of_week()` unless a start day is given.
namespace qw::support {

template<typename T>
concept Calendrical = std::same_as<T, runtime::Time> || std::same_as<T, Date>;

namespace calendrical {

inline runtime::Time advance_of(const runtime::Time& t, const AdvanceOptions& o) { return advance(t, o); }
inline Date advance_of(const Date& d, const AdvanceOptions& o) { return d.advance(o); }
inline runtime::Time change_of(const runtime::Time& t, const ChangeOptions& o) { return change(t, o); }
inline Date change_of(const Date& d, const ChangeOptions& o) { return d.change(o); }
inline Date date_of(const runtime::Time& t) { return to_date(t); }
inline Date date_of(const Date& d) { return d; }

// A whole day's start or end: the time set to the start or end of its day, a date itself.
inline runtime::Time first_hour(const runtime::Time& t) { return change(t, {.hour = 0}); }
inline Date first_hour(const Date& d) { return d; }
inline runtime::Time last_hour(const runtime::Time& t) { return end_of_day(t); }
inline Date last_hour(const Date& d) { return d; }

template<Calendrical T>
T current_of()
{
    if constexpr (std::same_as<T, runtime::Time>)
        return current();
    else
        return Date::current();
}

inline int week_day_number(int wday) { return wday == 0 ? 6 : wday - 1; }
inline int modulo7(int n) { return ((n % 7) + 7) % 7; }
inline int days_span(Weekday day)
{
    return modulo7(days_into_week(day) - days_into_week(Date::beginning_of_week()));
}

} // namespace calendrical

template<Calendrical T> T days_ago(const T& r, double n) { return calendrical::advance_of(r, {.days = -n}); }
template<Calendrical T> T days_since(const T& r, double n) { return calendrical::advance_of(r, {.days = n}); }
template<Calendrical T> T weeks_ago(const T& r, double n) { return calendrical::advance_of(r, {.weeks = -n}); }
template<Calendrical T> T weeks_since(const T& r, double n) { return calendrical::advance_of(r, {.weeks = n}); }
template<Calendrical T> T months_ago(const T& r, std::int64_t n) { return calendrical::advance_of(r, {.months = -n}); }
template<Calendrical T> T months_since(const T& r, std::int64_t n) { return calendrical::advance_of(r, {.months = n}); }
template<Calendrical T> T years_ago(const T& r, std::int64_t n) { return calendrical::advance_of(r, {.years = -n}); }
template<Calendrical T> T years_since(const T& r, std::int64_t n) { return calendrical::advance_of(r, {.years = n}); }

template<Calendrical T> T yesterday(const T& r) { return days_ago(r, 1); }
template<Calendrical T> T tomorrow(const T& r) { return days_since(r, 1); }

// Whether the receiver's calendar day, read in its own zone, is today's local day.
template<Calendrical T> bool today(const T& r) { return calendrical::date_of(r) == Date::current(); }
template<Calendrical T> bool past(const T& r) { return r < calendrical::current_of<T>(); }
template<Calendrical T> bool future(const T& r) { return r > calendrical::current_of<T>(); }

template<Calendrical T> T next_month(const T& r) { return months_since(r, 1); }
template<Calendrical T> T next_quarter(const T& r) { return months_since(r, 3); }
template<Calendrical T> T next_year(const T& r) { return years_since(r, 1); }
template<Calendrical T> T prev_month(const T& r) { return months_ago(r, 1); }
template<Calendrical T> T prev_quarter(const T& r) { return months_ago(r, 3); }
template<Calendrical T> T prev_year(const T& r) { return years_ago(r, 1); }
template<Calendrical T> T last_month(const T& r) { return prev_month(r); }
template<Calendrical T> T last_quarter(const T& r) { return prev_quarter(r); }
template<Calendrical T> T last_year(const T& r) { return prev_year(r); }

// Days, 0 to 6, from the week's first day back to the receiver.
template<Calendrical T>
int days_to_week_start(const T& r, std::optional<Weekday> start = std::nullopt)
{
    Weekday s = start ? *start : Date::beginning_of_week();
    return calendrical::modulo7(calendrical::week_day_number(r.wday()) - days_into_week(s));
}

template<Calendrical T>
T beginning_of_week(const T& r, std::optional<Weekday> start = std::nullopt)
{
    return calendrical::first_hour(days_ago(r, days_to_week_start(r, start)));
}

template<Calendrical T>
T end_of_week(const T& r, std::optional<Weekday> start = std::nullopt)
{
    return calendrical::last_hour(days_since(r, 6 - days_to_week_start(r, start)));
}

template<Calendrical T> T monday(const T& r) { return beginning_of_week(r, Weekday::monday); }
template<Calendrical T> T sunday(const T& r) { return end_of_week(r, Weekday::monday); }

// The given day (default: the week start) of the week after or before the receiver's.
template<Calendrical T>
T next_week(const T& r, std::optional<Weekday> day = std::nullopt)
{
    Weekday d = day ? *day : Date::beginning_of_week();
    T b = beginning_of_week(weeks_since(r, 1));
    return calendrical::first_hour(days_since(b, calendrical::days_span(d)));
}

template<Calendrical T>
T prev_week(const T& r, std::optional<Weekday> day = std::nullopt)
{
    Weekday d = day ? *day : Date::beginning_of_week();
    T b = beginning_of_week(weeks_ago(r, 1));
    return calendrical::first_hour(days_since(b, calendrical::days_span(d)));
}

template<Calendrical T>
T last_week(const T& r, std::optional<Weekday> day = std::nullopt)
{
    return prev_week(r, day);
}

template<Calendrical T>
T beginning_of_month(const T& r)
{
    return calendrical::first_hour(calendrical::change_of(r, {.day = 1}));
}

template<Calendrical T>
T end_of_month(const T& r)
{
    int last = *days_in_month(r.month(), r.year());
    return calendrical::last_hour(days_since(r, last - r.day()));
}

template<Calendrical T>
T beginning_of_quarter(const T& r)
{
    int first = 1;
    for (int m : {10, 7, 4, 1}) {
        if (m <= r.month()) {
            first = m;
            break;
        }
    }
    return calendrical::change_of(beginning_of_month(r), {.month = first});
}

template<Calendrical T>
T end_of_quarter(const T& r)
{
    int last = 12;
    for (int m : {3, 6, 9, 12}) {
        if (m >= r.month()) {
            last = m;
            break;
        }
    }
    return end_of_month(calendrical::change_of(beginning_of_month(r), {.month = last}));
}

template<Calendrical T>
T beginning_of_year(const T& r)
{
    return beginning_of_month(calendrical::change_of(r, {.month = 1}));
}

template<Calendrical T>
T end_of_year(const T& r)
{
    return end_of_month(calendrical::change_of(r, {.month = 12}));
}

} // namespace qw::support
