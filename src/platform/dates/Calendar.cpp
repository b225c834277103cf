/*
 * Converts `runtime::Time` instants to Gregorian calendar fields and back through ICU. Each call
 * builds a fresh lenient GregorianCalendar from the stored zone and locale, with the gap and
 * overlap rule set on it. Instants cross into ICU as whole milliseconds. The nanoseconds below the
 * millisecond are split off with the `detail` helpers and added back to the result. Moves by
 * calendar units copy the wall fields into a GMT calendar, add there, and write the fields back
 * into the zone. Hour, minute and second moves add nanoseconds directly. Failures throw
 * std::out_of_range, except in `date_from`, which answers nothing.
 */
#include "platform/dates/Calendar.h"

#include <limits>
#include <stdexcept>
#include <string>

#include <unicode/gregocal.h>

#include "platform/dates/IcuTime.h"

namespace qw::platform {

namespace {

// Only a failure status throws; ICU warning codes are not failures and pass through.
void check(UErrorCode status, const char* what)
{
    if (U_FAILURE(status))
        throw std::out_of_range(std::string(what) + ": " + u_errorName(status));
}

// Wall-clock fields in ICU's numbering: the month counts from 0, and the extended year stays
// signed before year 1. They are used to carry a local time from one calendar's zone into
// another's.
struct Wall {
    int year, month, day, hour, minute, second, millisecond;
};

// Every `get` shares one status, so the single check after the reads reports a failure from any of
// them.
Wall wall_of(icu::Calendar& calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    Wall w{};
    w.year = calendar.get(UCAL_EXTENDED_YEAR, status);
    w.month = calendar.get(UCAL_MONTH, status);
    w.day = calendar.get(UCAL_DATE, status);
    w.hour = calendar.get(UCAL_HOUR_OF_DAY, status);
    w.minute = calendar.get(UCAL_MINUTE, status);
    w.second = calendar.get(UCAL_SECOND, status);
    w.millisecond = calendar.get(UCAL_MILLISECOND, status);
    check(status, "calendar fields");
    return w;
}

// Clearing first leaves no stale field from an earlier `setTime`, such as a weekday or week
// number, to compete when ICU resolves the date. The target calendar's own zone then decides which
// instant these wall fields name.
void set_wall(icu::Calendar& calendar, const Wall& w)
{
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, w.year);
    calendar.set(UCAL_MONTH, w.month);
    calendar.set(UCAL_DATE, w.day);
    calendar.set(UCAL_HOUR_OF_DAY, w.hour);
    calendar.set(UCAL_MINUTE, w.minute);
    calendar.set(UCAL_SECOND, w.second);
    calendar.set(UCAL_MILLISECOND, w.millisecond);
}

// The result takes the zone kind and UTC offset of the input time. The bound of ±9.2e12 ms keeps
// date × NS_PER_MS (1e6) below about 9.2e18, inside int64. The negated test also rejects NaN.
runtime::Time result_like(const runtime::Time& time, UDate date, std::int64_t sub_ms)
{
    const double ms = date;
    if (!(ms > -9.2e12 && ms < 9.2e12))
        throw std::out_of_range("time out of range");
    return runtime::Time::from_nanoseconds(detail::udate_to_nanoseconds(date, sub_ms), time.kind(),
                                           time.utc_offset());
}

// ICU's `add` takes an int32_t, so a larger amount throws instead of wrapping.
int32_t amount32(std::int64_t amount)
{
    if (amount < std::numeric_limits<int32_t>::min() || amount > std::numeric_limits<int32_t>::max())
        throw std::out_of_range("calendar amount out of range");
    return static_cast<int32_t>(amount);
}

} // namespace

Calendar::Calendar(TimeZone zone, Locale locale) : zone_(std::move(zone)), locale_(std::move(locale)) {}

// Leniency lets out-of-range fields carry over: month 13 becomes ICU month 12, which is January of
// the next year. WALLTIME_FIRST takes the earlier of two repeated wall times, and WALLTIME_LAST
// moves a skipped wall time forward by the gap.
std::unique_ptr<icu::Calendar> Calendar::make_calendar(const icu::TimeZone& zone) const
{
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone, locale_.icu(), status);
    check(status, "calendar");
    calendar->setLenient(true);
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
    return calendar;
}

// ICU counts 1 for Sunday to 7 for Saturday.
int Calendar::first_weekday() const { return make_calendar(zone_.icu())->getFirstDayOfWeek(); }

// Each field is present in the result.
DateComponents Calendar::components(const runtime::Time& time) const
{
    auto calendar = make_calendar(zone_.icu());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(detail::to_udate(time), status);
    DateComponents c;
    c.era = calendar->get(UCAL_ERA, status);
    c.year = calendar->get(UCAL_YEAR, status);
    c.month = calendar->get(UCAL_MONTH, status) + 1;
    c.day = calendar->get(UCAL_DATE, status);
    c.hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    c.minute = calendar->get(UCAL_MINUTE, status);
    c.second = calendar->get(UCAL_SECOND, status);
    // The sub-millisecond remainder is added back, so 12.345678 ms past a second gives 12 × 1e6 +
    // 345678.
    c.nanosecond = calendar->get(UCAL_MILLISECOND, status) * detail::NS_PER_MS + detail::sub_millisecond(time);
    c.weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
    c.weekday_ordinal = calendar->get(UCAL_DAY_OF_WEEK_IN_MONTH, status);
    // The quarter comes from the 1-based month: month 5 gives (5 − 1) / 3 + 1 = 2.
    c.quarter = (*c.month - 1) / 3 + 1;
    c.week_of_month = calendar->get(UCAL_WEEK_OF_MONTH, status);
    c.week_of_year = calendar->get(UCAL_WEEK_OF_YEAR, status);
    c.year_for_week_of_year = calendar->get(UCAL_YEAR_WOY, status);
    check(status, "calendar fields");
    return c;
}

// Only the present fields are set after `clear`, so absent ones keep ICU's cleared defaults. ICU
// resolves competing field groups by the most recently set one, so the day of month, set last
// among the date fields, wins over the week and weekday fields when both are given.
std::optional<runtime::Time> Calendar::date_from(const DateComponents& c) const
{
    auto calendar = make_calendar(zone_.icu());
    calendar->clear();
    auto set = [&](UCalendarDateFields field, const std::optional<int>& value, int adjust = 0) {
        if (value)
            calendar->set(field, *value + adjust);
    };
    set(UCAL_ERA, c.era);
    set(UCAL_YEAR, c.year);
    set(UCAL_YEAR_WOY, c.year_for_week_of_year);
    set(UCAL_MONTH, c.month, -1);
    set(UCAL_WEEK_OF_YEAR, c.week_of_year);
    set(UCAL_WEEK_OF_MONTH, c.week_of_month);
    set(UCAL_DAY_OF_WEEK_IN_MONTH, c.weekday_ordinal);
    set(UCAL_DAY_OF_WEEK, c.weekday);
    set(UCAL_DATE, c.day);
    set(UCAL_HOUR_OF_DAY, c.hour);
    set(UCAL_MINUTE, c.minute);
    set(UCAL_SECOND, c.second);
    std::int64_t extra_ns = 0;
    if (c.nanosecond) {
        // Whole milliseconds go through the calendar (and carry over like the other
        // fields); the rest is added to the instant.
        std::int64_t ms = *c.nanosecond / detail::NS_PER_MS;
        // Floor division, so the sub-millisecond part stays in [0, 1e6). For example, −1 ns gives
        // ms = −1 and extra_ns = 999999.
        extra_ns = *c.nanosecond % detail::NS_PER_MS;
        if (extra_ns < 0) {
            extra_ns += detail::NS_PER_MS;
            --ms;
        }
        // An amount that ICU cannot take gives no date rather than an exception.
        if (ms < std::numeric_limits<int32_t>::min() || ms > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        calendar->set(UCAL_MILLISECOND, static_cast<int32_t>(ms));
    }
    UErrorCode status = U_ZERO_ERROR;
    const UDate date = calendar->getTime(status);
    if (U_FAILURE(status) || !(date > -9.2e12 && date < 9.2e12))
        return std::nullopt;
    // The result is marked Local whatever zone this calendar holds.
    return runtime::Time::from_nanoseconds(detail::udate_to_nanoseconds(date, extra_ns), runtime::Time::Kind::Local);
}

runtime::Time Calendar::add(const runtime::Time& time, Unit unit, std::int64_t amount) const
{
    // A zero amount returns the input as it is, with its kind untouched.
    if (amount == 0)
        return time;
    switch (unit) {
    case Unit::Hour:
    case Unit::Minute:
    case Unit::Second: {
        const std::int64_t seconds = unit == Unit::Hour ? 3600 : unit == Unit::Minute ? 60 : 1;
        std::int64_t ns;
        // The step of 3600 × 1e9 ns fits in int64; only the product with the amount can overflow,
        // and then it throws.
        if (__builtin_mul_overflow(amount, seconds * runtime::Time::nanoseconds_per_second, &ns))
            throw std::out_of_range("time out of range");
        return time.plus_nanoseconds(ns);
    }
    default:
        break;
    }
    // Calendar moves work on the wall clock: the wall time is moved in a zone without
    // daylight saving and then placed back into this calendar's zone, so that the result
    // follows the same gap and overlap rule as every other wall time.
    auto here = make_calendar(zone_.icu());
    // GMT has no daylight saving, so ICU's `add` there never meets a gap or overlap.
    auto wall_calendar = make_calendar(*icu::TimeZone::getGMT());
    UErrorCode status = U_ZERO_ERROR;
    here->setTime(detail::to_udate(time), status);
    check(status, "calendar");
    set_wall(*wall_calendar, wall_of(*here));
    // Week adds to WEEK_OF_YEAR, which moves by 7 days. Day and any other unit fall to DATE.
    const UCalendarDateFields field = unit == Unit::Era    ? UCAL_ERA
                                      : unit == Unit::Year ? UCAL_YEAR
                                      : unit == Unit::Month ? UCAL_MONTH
                                      : unit == Unit::Week  ? UCAL_WEEK_OF_YEAR
                                                            : UCAL_DATE;
    wall_calendar->add(field, amount32(amount), status);
    check(status, "calendar move");
    // For example, 2024-01-31 10:00 plus one month becomes 2024-02-29 10:00 in GMT. That wall time
    // is then placed back into this zone under the wall-time rule.
    set_wall(*here, wall_of(*wall_calendar));
    const UDate date = here->getTime(status);
    check(status, "calendar move");
    // The original sub-millisecond nanoseconds are kept, because the time of day is kept.
    return result_like(time, date, detail::sub_millisecond(time));
}

runtime::Time Calendar::add(const runtime::Time& time, const DateComponents& amounts) const
{
    runtime::Time result = time;
    const std::pair<Unit, std::optional<int>> steps[] = {
        {Unit::Era, amounts.era},     {Unit::Year, amounts.year},     {Unit::Month, amounts.month},
        {Unit::Week, amounts.week_of_year}, {Unit::Day, amounts.day}, {Unit::Hour, amounts.hour},
        {Unit::Minute, amounts.minute}, {Unit::Second, amounts.second},
    };
    // Each step starts from the previous result, so the order matters. 2024-01-31 plus one month
    // and one day gives 2024-02-29, then 2024-03-01.
    for (const auto& [unit, amount] : steps)
        if (amount)
            result = add(result, unit, *amount);
    // Nanoseconds are int64 and are added as elapsed time, outside the unit steps.
    if (amounts.nanosecond)
        result = result.plus_nanoseconds(*amounts.nanosecond);
    return result;
}

runtime::Time Calendar::start_of_day(const runtime::Time& time) const
{
    auto calendar = make_calendar(zone_.icu());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(detail::to_udate(time), status);
    Wall w = wall_of(*calendar);
    w.hour = w.minute = w.second = w.millisecond = 0;
    // If a gap swallows midnight, the skipped-time rule places 00:00 at the first wall time after
    // the gap.
    set_wall(*calendar, w);
    const UDate date = calendar->getTime(status);
    check(status, "calendar");
    // The sub-millisecond part is zero, so the result is exactly the start of the day.
    return result_like(time, date, 0);
}

int Calendar::days_in_month(const runtime::Time& time) const
{
    auto calendar = make_calendar(zone_.icu());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(detail::to_udate(time), status);
    // The actual maximum of the day-of-month field in this zone, for example 29 for February 2024.
    const int days = calendar->getActualMaximum(UCAL_DATE, status);
    check(status, "calendar");
    return days;
}

} // namespace qw::platform
