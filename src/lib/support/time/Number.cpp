/*
 * Implements Number, which holds either an int64 or a double. Integer arithmetic stays integral
 * until it would overflow, then falls back to doubles. Comparisons between an integer and a double
 * are exact, never through a rounded conversion. Conversions clamp out-of-range doubles and map
 * NaN.
 */
#include "lib/support/time/Number.h"

#include "runtime/Value.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace qw::support {

std::int64_t Number::to_i() const
{
    if (is_integer())
        return std::get<std::int64_t>(value_);
    double d = std::get<double>(value_);
    // NaN becomes 0. 9.2233720368547758e18 is 2^63, so values at or beyond it clamp to the int64
    // limits, and other values truncate toward zero.
    if (std::isnan(d))
        return 0;
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

double Number::to_f() const
{
    if (is_integer())
        return static_cast<double>(std::get<std::int64_t>(value_));
    return std::get<double>(value_);
}

bool Number::is_zero() const
{
    return is_integer() ? std::get<std::int64_t>(value_) == 0 : std::get<double>(value_) == 0.0;
}

std::string Number::to_s() const
{
    if (is_integer())
        return std::to_string(std::get<std::int64_t>(value_));
    return runtime::Value::formatFloat(std::get<double>(value_));
}

Number Number::operator-() const
{
    if (is_integer()) {
        std::int64_t i = std::get<std::int64_t>(value_);
        // Negating the minimum int64 would overflow, so the result becomes a double instead.
        if (i == std::numeric_limits<std::int64_t>::min())
            return -static_cast<double>(i);
        return -i;
    }
    return -std::get<double>(value_);
}

Number operator+(const Number& a, const Number& b)
{
    if (a.is_integer() && b.is_integer()) {
        std::int64_t r;
        // On overflow the integer result is dropped and the double sum is answered, so the int64
        // maximum plus 1 gives a double.
        if (!__builtin_add_overflow(std::get<std::int64_t>(a.value_), std::get<std::int64_t>(b.value_), &r))
            return r;
    }
    return a.to_f() + b.to_f();
}

Number operator-(const Number& a, const Number& b)
{
    if (a.is_integer() && b.is_integer()) {
        std::int64_t r;
        if (!__builtin_sub_overflow(std::get<std::int64_t>(a.value_), std::get<std::int64_t>(b.value_), &r))
            return r;
    }
    return a.to_f() - b.to_f();
}

Number operator*(const Number& a, const Number& b)
{
    if (a.is_integer() && b.is_integer()) {
        std::int64_t r;
        if (!__builtin_mul_overflow(std::get<std::int64_t>(a.value_), std::get<std::int64_t>(b.value_), &r))
            return r;
    }
    return a.to_f() * b.to_f();
}

Number operator/(const Number& a, const Number& b)
{
    if (a.is_integer() && b.is_integer()) {
        std::int64_t x = std::get<std::int64_t>(a.value_);
        std::int64_t y = std::get<std::int64_t>(b.value_);
        // Only integer division by zero throws; double operands follow IEEE rules.
        if (y == 0)
            throw std::domain_error("divided by 0");
        if (x == std::numeric_limits<std::int64_t>::min() && y == -1)
            return -static_cast<double>(x);
        std::int64_t q = x / y;
        // Rounds toward negative infinity: for -7 / 2, q starts at -3, the remainder is nonzero
        // and the signs differ, so q becomes -4.
        if ((x % y != 0) && ((x < 0) != (y < 0)))
            --q;
        return q;
    }
    return a.to_f() / b.to_f();
}

bool operator==(const Number& a, const Number& b)
{
    // An unordered result (NaN involved) makes equality false.
    return (a <=> b) == std::partial_ordering::equivalent;
}

std::partial_ordering operator<=>(const Number& a, const Number& b)
{
    if (a.is_integer() && b.is_integer())
        return std::get<std::int64_t>(a.value_) <=> std::get<std::int64_t>(b.value_);
    if (a.is_float() && b.is_float())
        return std::get<double>(a.value_) <=> std::get<double>(b.value_);
    // An integer against a double: compare exactly, not through a rounded conversion.
    bool swapped = a.is_float();
    // The operands are normalized so `i` is the integer and `d` the double; the ordering is
    // reversed at the end if the double was on the left.
    std::int64_t i = std::get<std::int64_t>(swapped ? b.value_ : a.value_);
    double d = std::get<double>(swapped ? a.value_ : b.value_);
    std::partial_ordering r = std::partial_ordering::unordered;
    if (std::isnan(d))
        r = std::partial_ordering::unordered;
    else if (d >= 9.2233720368547758e18)
        r = std::partial_ordering::less;
    else if (d < -9.2233720368547758e18)
        r = std::partial_ordering::greater;
    else {
        // `i` is compared with floor(d). If they differ, that decides; if they are equal, a
        // fractional d lies above i. With i = 3 and d = 3.5, the floor is 3, so the result is
        // less.
        double whole = std::floor(d);
        auto wi = static_cast<std::int64_t>(whole);
        if (i != wi)
            r = i <=> wi;
        else
            r = whole == d ? std::partial_ordering::equivalent : std::partial_ordering::less;
    }
    if (swapped && r != std::partial_ordering::unordered && r != std::partial_ordering::equivalent)
        r = r == std::partial_ordering::less ? std::partial_ordering::greater : std::partial_ordering::less;
    return r;
}

} // namespace qw::support
