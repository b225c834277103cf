#pragma once

#include <concepts>

#include "lib/support/time/Duration.h"
#include "lib/support/time/Number.h"

// Numbers of seconds by unit and back, as plain numbers. Seconds, minutes, hours, days
// and weeks, and months and years of integers, are durations (lib/support/time/Duration.h);
// what is here stays plain.
namespace qw::conveniences {

using support::Number;

// n / 1000.0: 10 milliseconds are 0.01 seconds.
Number milliseconds(const Number& n);
inline Number millisecond(const Number& n) { return milliseconds(n); }
inline Number millisecs(const Number& n) { return milliseconds(n); }
inline Number millisec(const Number& n) { return milliseconds(n); }
// n × 1000, an integer for an integer.
Number in_milliseconds(const Number& n);

// The number itself, and n × 60.
inline Number sec(const Number& n) { return n; }
inline Number secs(const Number& n) { return n; }
Number min(const Number& n);
inline Number mins(const Number& n) { return min(n); }

// Seconds in a unit, always floating point: 90.in_minutes is 1.5. A month is 30 days and
// a year 365.25 days here.
inline Number in_seconds(const Number& n) { return n; }
double in_minutes(const Number& n);
double in_hours(const Number& n);
double in_days(const Number& n);
double in_weeks(const Number& n);
double in_months(const Number& n);
double in_years(const Number& n);

// A fractional number of months or years as plain seconds: 30 and 365 days of 86400
// seconds (1.5 months are 3888000.0). Integers make durations (support::months).
template<std::floating_point F>
Number months(F n)
{
    return support::days(n) * 30;
}
template<std::floating_point F>
Number years(F n)
{
    return support::days(n) * 365;
}
template<std::floating_point F>
Number month(F n)
{
    return months(n);
}
template<std::floating_point F>
Number year(F n)
{
    return years(n);
}

} // namespace qw::conveniences
