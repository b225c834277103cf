/*
 * Each function moves a time by n plain elapsed seconds through plus_seconds, negating n for the
 * backward forms. The forms without a time read Time::now() once, and until, from_now and hence
 * just forward to ago, since and after.
 */
#include "lib/support/time/NumericTime.h"

#include "lib/support/time/TimeCalculations.h"

namespace qw::support {

using runtime::Time;

Time ago(const Number& n, const Time& time)
{
    return plus_seconds(time, -n);
}

Time ago(const Number& n)
{
    return ago(n, Time::now());
}

Time until(const Number& n, const Time& time)
{
    return ago(n, time);
}

Time since(const Number& n, const Time& time)
{
    return plus_seconds(time, n);
}

Time since(const Number& n)
{
    return since(n, Time::now());
}

Time from_now(const Number& n)
{
    return since(n);
}

Time after(const Number& n, const Time& date)
{
    return plus_seconds(date, n);
}

Time before(const Number& n, const Time& date)
{
    return plus_seconds(date, -n);
}

Time hence(const Number& n)
{
    return after(n, Time::now());
}

Time nsdate(const Number& n)
{
    // Epoch zero built as a local time, so the result carries the local zone.
    return plus_seconds(Time::from_nanoseconds(0, Time::Kind::Local), n);
}

} // namespace qw::support
