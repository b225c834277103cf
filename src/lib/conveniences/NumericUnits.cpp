/*
 * Converts plain numbers between seconds and other units. Milliseconds and minutes use fixed
 * factors, and the in_ forms divide by the length of one unit taken from the support durations.
 */
#include "lib/conveniences/NumericUnits.h"

namespace qw::conveniences {

Number milliseconds(const Number& n)
{
    // The floating divisor keeps the result fractional, so 10 gives 0.01 rather than an integer 0.
    return n / Number(1000.0);
}

Number in_milliseconds(const Number& n)
{
    return n * Number(1000);
}

Number min(const Number& n)
{
    return n * Number(60);
}

double in_minutes(const Number& n)
{
    // Converting to a double first makes the result floating for integers too: 90 / 60.0 is 1.5.
    return n.to_f() / support::minutes(1).to_f();
}

double in_hours(const Number& n)
{
    return n.to_f() / support::hours(1).to_f();
}

double in_days(const Number& n)
{
    return n.to_f() / support::days(1).to_f();
}

double in_weeks(const Number& n)
{
    return n.to_f() / support::weeks(1).to_f();
}

double in_months(const Number& n)
{
    return n.to_f() / support::months(1).to_f();
}

double in_years(const Number& n)
{
    return n.to_f() / support::years(1).to_f();
}

} // namespace qw::conveniences
