#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/support/time/AdvanceOptions.h"
#include "lib/support/time/ChangeOptions.h"
#include "lib/support/time/Duration.h"
#include "lib/support/time/Number.h"
#include "lib/support/time/TimeRange.h"
#include "lib/support/time/Weekday.h"
#include "runtime/Time.h"

// Calendar arithmetic, comparison and named formats of the runtime's time type. Every
// operation answers a new time and leaves its argument as it was. Local times that a
// calendar move lands on follow the runtime's rule: a wall time skipped by a
// daylight-saving change moves forward by the gap, a repeated one takes its first
// occurrence.
namespace qw::support {

class Date;

// Days in a month of a year (default: the current year): 29 for February of a leap year.
// Nothing for months 0 and 13 on; a negative month counts from December back (-1 is 31).
std::optional<int> days_in_month(int month, std::optional<int> year = std::nullopt);
// The current time.
runtime::Time current();

// The calendar date of the time's own fields, in its own zone.
Date to_date(const runtime::Time& t);

// Equal to the second: year, month, day, hour, minute and second, each read in its own
// time's zone; fractions of a second are not compared.
bool equal_to_second(const runtime::Time& a, const runtime::Time& b);

// A new time with some fields replaced, in the same kind of zone.
runtime::Time change(const runtime::Time& t, const ChangeOptions& options);
// Moves the calendar by years, months, weeks and days (day clamped to the target month),
// keeping the wall-clock time, then elapsed time by hours, minutes and seconds.
runtime::Time advance(const runtime::Time& t, AdvanceOptions options);

// A plain number moves by elapsed seconds; a duration moves the calendar by its parts.
runtime::Time since(const runtime::Time& t, const Number& seconds);
runtime::Time since(const runtime::Time& t, const Duration& duration);
runtime::Time ago(const runtime::Time& t, const Number& seconds);
runtime::Time ago(const runtime::Time& t, const Duration& duration);
runtime::Time operator+(const runtime::Time& t, const Duration& duration);
runtime::Time operator-(const runtime::Time& t, const Duration& duration);

double seconds_since_midnight(const runtime::Time& t);
std::int64_t seconds_until_end_of_day(const runtime::Time& t);

runtime::Time beginning_of_day(const runtime::Time& t);
inline runtime::Time midnight(const runtime::Time& t) { return beginning_of_day(t); }
// 23:59:59.999999999 of the day.
runtime::Time end_of_day(const runtime::Time& t);
runtime::Time beginning_of_hour(const runtime::Time& t);
runtime::Time end_of_hour(const runtime::Time& t);
runtime::Time beginning_of_minute(const runtime::Time& t);
runtime::Time end_of_minute(const runtime::Time& t);

TimeRange all_day(const runtime::Time& t);
// Default start: the week start in force (`Date::beginning_of_week()`).
TimeRange all_week(const runtime::Time& t, std::optional<Weekday> start = std::nullopt);
TimeRange all_month(const runtime::Time& t);
TimeRange all_quarter(const runtime::Time& t);
TimeRange all_year(const runtime::Time& t);

// The time by a named format: db, number, nsec, time, short, long, long_ordinal, rfc822.
// Any other name (including "default") gives the runtime's own text.
std::string to_formatted_s(const runtime::Time& t, std::string_view format = "default");
inline std::string to_s(const runtime::Time& t, std::string_view format = "default")
{
    return to_formatted_s(t, format);
}
// The runtime's own text of a time: "2014-03-05 14:30:00 +0100", "… UTC" in UTC.
std::string to_default_s(const runtime::Time& t);

// Moves by a number of seconds, exactly for integers.
runtime::Time plus_seconds(const runtime::Time& t, const Number& seconds);

} // namespace qw::support
