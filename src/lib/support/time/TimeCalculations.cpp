/*
 * Implements calendar and clock arithmetic on runtime times. change is the core: it rebuilds a
 * time from replaced fields in the same kind of zone, and the beginning and end moves, the ranges
 * and advance all go through it. advance moves the date through Date::advance and then adds
 * elapsed seconds. plus_seconds keeps integer seconds exact by working in nanoseconds. Named
 * formats are looked up in a fixed table of strftime patterns or functions.
 */
#include "lib/support/time/TimeCalculations.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <variant>
#include <vector>

#include "lib/support/inflection/Inflector.h"
#include "lib/support/time/Date.h"
#include "lib/support/time/DateAndTimeCalculations.h"
#include "runtime/Value.h"

namespace qw::support {

using runtime::Time;

namespace {

// Indexed by month 1 to 12, with the leading 0 filling index 0 so lookups need no offset. February
// holds 28, and leap years are answered before the lookup.
constexpr std::array<int, 13> common_year_days_in_month = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::int64_t last_nanosecond = 999'999'999;

// Formats a UTC offset in seconds as sign, hours and minutes: 3600 gives "+0100" and -19800 gives
// "-0530". Leftover seconds below a minute are dropped.
std::string offset_text(int offset)
{
    char sign = offset < 0 ? '-' : '+';
    int a = std::abs(offset);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%02d%02d", sign, a / 3600, (a % 3600) / 60);
    return buf;
}

using TimeFormat = std::variant<std::string, std::function<std::string(const Time&)>>;

// to_formatted_s scans this list in order. A string entry is a strftime pattern. A function entry
// builds text that a plain pattern cannot, such as the ordinal day or the numeric offset.
const std::vector<std::pair<std::string, TimeFormat>>& time_formats()
{
    static const std::vector<std::pair<std::string, TimeFormat>> formats = {
        {"db", std::string("%Y-%m-%d %H:%M:%S")},
        {"number", std::string("%Y%m%d%H%M%S")},
        {"nsec", std::string("%Y%m%d%H%M%S%9N")},
        {"time", std::string("%H:%M")},
        {"short", std::string("%d %b %H:%M")},
        {"long", std::string("%B %d, %Y %H:%M")},
        {"long_ordinal",
         [](const Time& t) { return t.strftime("%B " + ordinalize(t.day()) + ", %Y %H:%M"); }},
        {"rfc822",
         [](const Time& t) { return t.strftime("%a, %d %b %Y %H:%M:%S ") + offset_text(t.utc_offset()); }},
    };
    return formats;
}

// Splits a value into its whole part, rounded down, and the rest in [0, 1).
std::pair<double, double> split_whole(double v)
{
    // Uses floor rather than truncation, so negative values split too: -1.5 gives -2 and 0.5.
    double whole = std::floor(v);
    return {whole, v - whole};
}

} // namespace

std::optional<int> days_in_month(int month, std::optional<int> year)
{
    int y = year ? *year : Time::now().year();
    if (month == 2 && Date::gregorian_leap(y))
        return 29;
    // A negative month maps by adding 13, so -1 becomes 12 and -12 becomes 1. Values of -13 and
    // below land at 0 or less and give nothing.
    int index = month < 0 ? month + 13 : month;
    if (index <= 0 || index > 12)
        return std::nullopt;
    return common_year_days_in_month[static_cast<std::size_t>(index)];
}

Time current()
{
    return Time::now();
}

Date to_date(const Time& t)
{
    return Date(t.year(), t.month(), t.day());
}

bool equal_to_second(const Time& a, const Time& b)
{
    return a.year() == b.year() && a.month() == b.month() && a.day() == b.day() && a.hour() == b.hour()
        && a.min() == b.min() && a.sec() == b.sec();
}

Time change(const Time& t, const ChangeOptions& o)
{
    int year = o.year.value_or(t.year());
    int month = o.month.value_or(t.month());
    int day = o.day.value_or(t.day());
    int hour = o.hour.value_or(t.hour());
    // Setting a larger clock field resets the smaller ones unless they are given. Changing only
    // the hour zeroes minutes, seconds and nanoseconds, and changing the minute zeroes seconds and
    // nanoseconds: 14:35:20 with hour 9 gives 09:00:00. Changing year, month or day resets
    // nothing.
    int min = o.min ? *o.min : (o.hour ? 0 : t.min());
    int sec = o.sec ? *o.sec : (o.hour || o.min ? 0 : t.sec());
    std::int64_t nsec = o.nsec ? *o.nsec : (o.hour || o.min || o.sec ? 0 : t.nsec());
    // The result is rebuilt in the same kind of zone. An Offset time leaves the switch and keeps
    // its own UTC offset.
    switch (t.kind()) {
    case Time::Kind::Utc:
        return Time::utc(year, month, day, hour, min, sec, nsec);
    case Time::Kind::Local:
        return Time::local(year, month, day, hour, min, sec, nsec);
    case Time::Kind::Offset:
        break;
    }
    return Time::with_offset(t.utc_offset(), year, month, day, hour, min, sec, nsec);
}

Time advance(const Time& t, AdvanceOptions o)
{
    // Fractions of weeks and days are carried down so that only whole weeks and days reach
    // Date::advance. For example, 1.5 weeks becomes 1 week and 3.5 days, and then 3 days and 12
    // hours.
    if (o.weeks) {
        auto [whole, rest] = split_whole(*o.weeks);
        o.weeks = whole;
        o.days = o.days.value_or(0) + 7 * rest;
    }
    if (o.days) {
        auto [whole, rest] = split_whole(*o.days);
        o.days = whole;
        o.hours = o.hours.value_or(0) + 24 * rest;
    }
    // The date moves on its calendar fields alone, and change keeps the wall-clock time. Hours,
    // minutes and seconds, including any carried fractions, then move by elapsed time.
    Date d = to_date(t).advance(o);
    Time moved = change(t, {.year = d.year(), .month = d.month(), .day = d.day()});
    double s = o.seconds.value_or(0) + o.minutes.value_or(0) * 60 + o.hours.value_or(0) * 3600;
    return s == 0 ? moved : moved.plus_seconds(s);
}

Time plus_seconds(const Time& t, const Number& seconds)
{
    if (seconds.is_integer()) {
        std::int64_t ns;
        // Integer seconds are scaled to nanoseconds for an exact move. A float, or a product that
        // overflows int64, falls back to moving by floating-point seconds.
        if (!__builtin_mul_overflow(seconds.to_i(), Time::nanoseconds_per_second, &ns))
            return t.plus_nanoseconds(ns);
    }
    return t.plus_seconds(seconds.to_f());
}

Time since(const Time& t, const Number& seconds)
{
    return plus_seconds(t, seconds);
}

Time since(const Time& t, const Duration& duration)
{
    return duration.since(t);
}

Time ago(const Time& t, const Number& seconds)
{
    return plus_seconds(t, -seconds);
}

Time ago(const Time& t, const Duration& duration)
{
    // The duration is negated and then applied forward, so each part steps back by its calendar
    // amount.
    return (-duration).since(t);
}

Time operator+(const Time& t, const Duration& duration)
{
    return duration.since(t);
}

Time operator-(const Time& t, const Duration& duration)
{
    return duration.until(t);
}

double seconds_since_midnight(const Time& t)
{
    // Whole seconds come from the difference to the day's start and the fraction from
    // microseconds, so resolution below a microsecond is lost.
    return static_cast<double>(t.to_i() - beginning_of_day(t).to_i()) + t.usec() / 1000000.0;
}

std::int64_t seconds_until_end_of_day(const Time& t)
{
    // A whole-second difference through to_i, which drops the end of day's fractional nanoseconds.
    return end_of_day(t).to_i() - t.to_i();
}

Time beginning_of_day(const Time& t)
{
    // Only the hour is given, so change zeroes minutes, seconds and nanoseconds.
    return change(t, {.hour = 0});
}

Time end_of_day(const Time& t)
{
    return change(t, {.hour = 23, .min = 59, .sec = 59, .nsec = last_nanosecond});
}

Time beginning_of_hour(const Time& t)
{
    // Setting the minute makes change zero seconds and nanoseconds while keeping the hour.
    return change(t, {.min = 0});
}

Time end_of_hour(const Time& t)
{
    return change(t, {.min = 59, .sec = 59, .nsec = last_nanosecond});
}

Time beginning_of_minute(const Time& t)
{
    return change(t, {.sec = 0});
}

Time end_of_minute(const Time& t)
{
    return change(t, {.sec = 59, .nsec = last_nanosecond});
}

TimeRange all_day(const Time& t)
{
    return {beginning_of_day(t), end_of_day(t)};
}

TimeRange all_week(const Time& t, std::optional<Weekday> start)
{
    Weekday s = start ? *start : Date::beginning_of_week();
    return {beginning_of_week(t, s), end_of_week(t, s)};
}

TimeRange all_month(const Time& t)
{
    return {beginning_of_month(t), end_of_month(t)};
}

TimeRange all_quarter(const Time& t)
{
    return {beginning_of_quarter(t), end_of_quarter(t)};
}

TimeRange all_year(const Time& t)
{
    return {beginning_of_year(t), end_of_year(t)};
}

// A name that is not in the table falls through to to_default_s, so "default" and unknown names
// give the same text.
std::string to_formatted_s(const Time& t, std::string_view format)
{
    for (const auto& [name, entry] : time_formats()) {
        if (name != format)
            continue;
        if (auto* pattern = std::get_if<std::string>(&entry))
            return t.strftime(*pattern);
        return std::get<1>(entry)(t);
    }
    return to_default_s(t);
}

std::string to_default_s(const Time& t)
{
    return runtime::Value(t).toText();
}

} // namespace qw::support
