/*
 * Implements the Date calendar type over one held runtime Time. It covers building from fields or
 * from the current instant, a week start kept per thread and per process, a table of named
 * formats, and arithmetic by days, months and durations. Day arithmetic re-reads the held time's
 * fields as a UTC wall clock so that moves count calendar days. Month arithmetic rebuilds the date
 * from year, month and a clamped day. Results that are times (ago, since, end_of_day) come from
 * the shared time calculations applied to the held time.
 */
#include "lib/support/time/Date.h"

#include <atomic>
#include <cmath>

#include "lib/support/inflection/Inflector.h"
#include "lib/support/time/DateAndTimeCalculations.h"
#include "lib/support/time/TimeCalculations.h"
#include "runtime/ArgumentError.h"

namespace qw::support {

using runtime::Time;

namespace {

// Each thread's own week start, written only by set_beginning_of_week; when set it wins over the
// process default.
thread_local std::optional<Weekday> thread_week_start;
// -1 while no process default is set.
std::atomic<int> process_week_start{-1};

} // namespace

Date::Date(int year, int month, int day) : value_(Time::utc(year, month, day)) {}

// All three fields must be present to build from them; if any one is missing the others are
// discarded and today() is returned.
Date Date::make(std::optional<int> year, std::optional<int> month, std::optional<int> day)
{
    if (year && month && day)
        return Date(*year, *month, *day);
    return today();
}

Date Date::today()
{
    return Date(Time::now());
}

Date Date::yesterday()
{
    return support::yesterday(current());
}

Date Date::tomorrow()
{
    return support::tomorrow(current());
}

// Gregorian rule checked from the widest divisor down: 2000 is a leap year (divisible by 400),
// 1900 is not (by 100 but not 400), 2024 is (by 4).
bool Date::gregorian_leap(std::int64_t year)
{
    if (year % 400 == 0)
        return true;
    if (year % 100 == 0)
        return false;
    return year % 4 == 0;
}

Weekday Date::beginning_of_week()
{
    if (thread_week_start)
        return *thread_week_start;
    if (auto d = beginning_of_week_default())
        return *d;
    return Weekday::monday;
}

Weekday Date::set_beginning_of_week(Weekday day)
{
    thread_week_start = day;
    return day;
}

Weekday Date::set_beginning_of_week(std::string_view day)
{
    return set_beginning_of_week(find_beginning_of_week(day));
}

Weekday Date::find_beginning_of_week(std::string_view day)
{
    if (auto d = weekday_from_name(day))
        return *d;
    throw runtime::ArgumentError("Invalid beginning of week: " + std::string(day));
}

std::optional<Weekday> Date::beginning_of_week_default()
{
    int v = process_week_start.load();
    // A negative value marks no default; any other value is the Weekday's underlying integer
    // stored by set_beginning_of_week_default.
    if (v < 0)
        return std::nullopt;
    return static_cast<Weekday>(v);
}

void Date::set_beginning_of_week_default(std::optional<Weekday> day)
{
    process_week_start.store(day ? static_cast<int>(*day) : -1);
}

std::vector<std::pair<std::string, Date::Format>>& Date::date_formats()
{
    // Built once on the first call and returned by reference, so entries added or replaced through
    // it persist for later calls.
    static std::vector<std::pair<std::string, Format>> formats = {
        {"short", std::string("%e %b")},
        {"long", std::string("%B %e, %Y")},
        {"db", std::string("%Y-%m-%d")},
        {"number", std::string("%Y%m%d")},
        {"long_ordinal", [](const Date& d) { return d.strftime("%B " + ordinalize(d.day()) + ", %Y"); }},
        {"rfc822", std::string("%e %b %Y")},
    };
    return formats;
}

Date Date::operator+(const Number& days) const
{
    // Days are counted on the held time's wall clock, so that a date holding a local
    // instant moves by calendar days even across a daylight-saving change (for a date
    // made from fields the held time is UTC and this is its own clock).
    const Time& v = value_;
    Time wall = Time::utc(v.year(), v.month(), v.day(), v.hour(), v.min(), v.sec(), v.nsec());
    Time t = plus_seconds(wall, days * Number(86400));
    // Only the landing day's fields survive, so the result holds 00:00 UTC of that day; for
    // example, 1.5 days from a field-built 2014-03-05 moves 00:00 to 12:00 on 2014-03-06 and gives
    // 2014-03-06.
    return Date(t.year(), t.month(), t.day());
}

DateOrTime Date::operator+(const Duration& duration) const
{
    // The duration applies itself starting from this date and so chooses whether a date or a time
    // comes back.
    return duration.since(*this);
}

Date Date::operator-(const Number& days) const
{
    return *this + (-days);
}

DateOrTime Date::operator-(const Duration& duration) const
{
    return *this + (-duration);
}

double Date::operator-(const Date& other) const
{
    // Seconds between held instants divided by 86400; a date from today() holds a clock time, so
    // the result can be fractional.
    return (value_ - other.value_) / 86400;
}

double Date::operator-(const Time& other) const
{
    // Raw seconds between the held instant and the time, not divided into days.
    return value_ - other;
}

Date Date::operator>>(std::int64_t n) const
{
    // Example: 2014-01-31 >> 1 gives m = 2, q = 0 and new_month 2, the day is clamped to 28,
    // giving 2014-02-28; from January with n = -1, m = 0 gives q = -1 and new_month 0, which
    // becomes 12, so December of the previous year.
    std::int64_t m = month() + n;
    // Floored division and modulo, also for negative n.
    std::int64_t q = m - 1 >= 0 ? (m - 1) / 12 : -((-(m - 1) + 11) / 12);
    auto new_year = static_cast<int>(year() + q);
    auto new_month = static_cast<int>(((m % 12) + 12) % 12);
    if (new_month == 0)
        new_month = 12;
    // new_month is 1 to 12 at this point, and the day is clamped to that month's length in the new
    // year.
    int new_day = std::min(day(), *days_in_month(new_month, new_year));
    return Date(new_year, new_month, new_day);
}

Date Date::operator<<(std::int64_t n) const
{
    return *this >> -n;
}

Date Date::advance(const AdvanceOptions& o) const
{
    // Parts apply in fixed order: years (as 12 months each), months, weeks, then days; hours,
    // minutes and seconds are ignored. From 2014-01-31, one month and one day give 2014-02-28,
    // then 2014-03-01.
    Date r = *this;
    if (o.years)
        r = r >> (*o.years * 12);
    if (o.months)
        r = r >> *o.months;
    if (o.weeks)
        r = r + Number(*o.weeks * 7);
    if (o.days)
        r = r + Number(*o.days);
    return r;
}

Date Date::change(const ChangeOptions& o) const
{
    // Only year, month and day are used; the time-of-day fields of the options have no effect on a
    // date.
    return Date(o.year.value_or(year()), o.month.value_or(month()), o.day.value_or(day()));
}

Time Date::ago(const Number& seconds) const
{
    return support::ago(value_, seconds);
}

Time Date::since(const Number& seconds) const
{
    return support::since(value_, seconds);
}

Time Date::since(const Duration& duration) const
{
    return support::since(value_, duration);
}

Time Date::end_of_day() const
{
    return support::end_of_day(value_);
}

std::string Date::to_formatted_s(std::string_view format) const
{
    // Linear search in table order, first matching name wins; a name not in the table, such as
    // "default" unless it has been added, falls back to to_default_s.
    for (const auto& [name, entry] : date_formats()) {
        if (name != format)
            continue;
        if (auto* pattern = std::get_if<std::string>(&entry))
            return strftime(*pattern);
        return std::get<1>(entry)(*this);
    }
    return to_default_s();
}

std::string Date::to_default_s() const
{
    return std::to_string(year()) + "-" + std::to_string(month()) + "-" + std::to_string(day());
}

std::string Date::inspect() const
{
    return strftime("%a, %d %b %Y");
}

bool Date::operator==(const Date& other) const
{
    // Compares fields rather than held instants, so a today() date and a field-built date for the
    // same day are equal even though <=> may order them apart.
    return year() == other.year() && month() == other.month() && day() == other.day();
}

bool Date::operator==(const Time& other) const
{
    // The time's fields are read in the time's own zone.
    return year() == other.year() && month() == other.month() && day() == other.day();
}

} // namespace qw::support
