#pragma once

#include <unicode/uversion.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/dates/DateComponents.h"
#include "platform/dates/Locale.h"
#include "platform/dates/TimeZone.h"
#include "runtime/Time.h"

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

namespace qw::platform {

// The Gregorian calendar in a time zone and a locale (the locale decides the first
// weekday and the week-of-year rules).
//
// Wall times that a daylight-saving change skips or repeats follow the rule of
// `runtime::Time`: a skipped wall time moves forward by the gap, a repeated one takes its
// first occurrence. This holds for forming dates from components, for the start of a day
// and for moves by calendar units.
//
// ICU counts milliseconds; the nanoseconds below the millisecond are carried through
// unchanged wherever the result keeps the time of day.
class Calendar {
public:
    enum class Unit { Era, Year, Month, Week, Day, Hour, Minute, Second };

    explicit Calendar(TimeZone zone = TimeZone::local(), Locale locale = Locale::current());

    const TimeZone& time_zone() const { return zone_; }
    const Locale& locale() const { return locale_; }
    // 1 for Sunday to 7 for Saturday.
    int first_weekday() const;

    // All components of the date in this calendar's zone (every field present).
    DateComponents components(const runtime::Time& time) const;

    // The date formed from the components present; absent ones take the calendar's
    // defaults (1970-01-01 00:00:00.000). Values out of range carry over (month 13 is
    // January of the next year). A quarter is not used. Nothing when the components form
    // no date. The result is a local time.
    std::optional<runtime::Time> date_from(const DateComponents& components) const;

    // Moves the date. Years, months, weeks and days move the calendar and keep the
    // wall-clock time (a month step ends on the month's last day when the day does not
    // exist there); hours, minutes and seconds move by elapsed time. The result keeps
    // the zone kind of `time`. Throws std::out_of_range for an amount beyond 32 bits or a
    // result out of range.
    runtime::Time add(const runtime::Time& time, Unit unit, std::int64_t amount) const;
    // Moves by every component present, the largest unit first: era, year, month,
    // week of year, day, hour, minute, second, nanosecond. Other components are ignored.
    runtime::Time add(const runtime::Time& time, const DateComponents& amounts) const;

    // The first instant of the date's day in this calendar's zone: midnight, or the first
    // wall time after a gap that swallows midnight.
    runtime::Time start_of_day(const runtime::Time& time) const;

    int days_in_month(const runtime::Time& time) const;

private:
    std::unique_ptr<icu::Calendar> make_calendar(const icu::TimeZone& zone) const;

    TimeZone zone_;
    Locale locale_;
};

} // namespace qw::platform
