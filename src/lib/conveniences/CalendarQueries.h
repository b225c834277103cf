#pragma once

#include <array>
#include <functional>
#include <optional>

#include "lib/conveniences/DateDelta.h"
#include "lib/support/time/Weekday.h"
#include "platform/dates/TimeZone.h"
#include "runtime/Time.h"

// Calendar questions and boundaries of dates. Each date reads its fields in its own zone:
// a local time in the local zone (daylight saving included), a UTC time in UTC, a time
// with a fixed offset in that offset. Boundaries are first instants: the end of a day is
// the next day's midnight.
namespace qw::conveniences {

// Midnight at the start of the current local day, of tomorrow and of yesterday.
runtime::Time today();
runtime::Time tomorrow();
runtime::Time yesterday();

// Calls the block for each date from `from` up to `last` (down to it), moving by `step`
// (default: one day forward, or back). A step that does not move towards `last` ends the
// walk after the first date.
void upto(const runtime::Time& from, const runtime::Time& last, const std::function<void(const runtime::Time&)>& block,
          const DeltaComponents& step = {.days = 1});
void downto(const runtime::Time& from, const runtime::Time& last,
            const std::function<void(const runtime::Time&)>& block, const DeltaComponents& step = {.days = -1});

// The zone in which the date reads its fields.
platform::TimeZone timezone(const runtime::Time& date);
// The Gregorian era: 1 for dates of the common era, 0 before it.
int era(const runtime::Time& date);
// Day, month, year and era all equal, each date read in its own zone.
bool same_day(const runtime::Time& a, const runtime::Time& b);
bool leap_year(const runtime::Time& date);
std::array<int, 3> date_array(const runtime::Time& date);
std::array<int, 3> time_array(const runtime::Time& date);
std::array<int, 6> datetime_array(const runtime::Time& date);

// Midnight at the start of the date's own day in its own zone (the first instant after a
// gap that swallows midnight), in the same kind of zone.
runtime::Time start_of_day(const runtime::Time& date);
// The start of the date's week: its first day (default: the week start in force) at
// midnight, so that start_of_week(d) <= d < end_of_week(d).
runtime::Time start_of_week(const runtime::Time& date, std::optional<support::Weekday> start = std::nullopt);
// Midnight at the start of the month's first day.
runtime::Time start_of_month(const runtime::Time& date);
int days_in_month(const runtime::Time& date);
int days_in_year(const runtime::Time& date);

} // namespace qw::conveniences
