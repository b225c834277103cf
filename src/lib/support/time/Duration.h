#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "lib/support/time/Number.h"
#include "runtime/Time.h"

namespace qw::support {

class Date;
// What moving a date by a duration gives: a date while only calendar parts apply, a time
// once a part of seconds has moved it.
using DateOrTime = std::variant<Date, runtime::Time>;

// A length of time that remembers how it was made: `value` is the length in seconds with
// fixed unit lengths (a day 86400, a month 30 days, a year 365.25 days), and `parts` the
// calendar amounts it was built from, in order. Adding a duration to a time or a date
// applies the parts one after another, moving the calendar for days, months and years and
// elapsed time for seconds. Everything else treats a duration as its value: comparison,
// arithmetic with numbers (which gives a plain number), text.
class Duration {
public:
    enum class Unit { seconds, days, months, years };
    struct Part {
        Unit unit;
        Number amount;
        bool operator==(const Part&) const = default;
    };

    Duration(Number value, std::vector<Part> parts);

    const Number& value() const { return value_; }
    const std::vector<Part>& parts() const { return parts_; }
    void set_value(Number value) { value_ = value; }
    void set_parts(std::vector<Part> parts) { parts_ = std::move(parts); }

    // Values add and part lists are joined in order; a number joins as seconds.
    Duration operator+(const Duration& other) const;
    Duration operator+(const Number& seconds) const;
    Duration operator-(const Duration& other) const;
    Duration operator-(const Number& seconds) const;
    Duration operator-() const;

    // The time or date moved forward (`since`, `from_now`) or back (`ago`, `until`) by
    // each part in turn. Without an argument: from the current time.
    runtime::Time since(const runtime::Time& time) const;
    DateOrTime since(const Date& date) const;
    runtime::Time since() const;
    runtime::Time from_now() const { return since(); }
    runtime::Time ago(const runtime::Time& time) const;
    DateOrTime ago(const Date& date) const;
    runtime::Time ago() const;
    runtime::Time until(const runtime::Time& time) const { return ago(time); }

    // The value's own offsets: exactly `value` seconds after or before the time, with no
    // calendar step. 1.day.after(t) is t + 86400 seconds.
    runtime::Time after(const runtime::Time& time) const;
    runtime::Time before(const runtime::Time& time) const;

    // The amounts per unit in words, years first: "1 year, 2 months, and 3 days",
    // "1 day and 3600 seconds" (hours and weeks show in their stored units), "0 seconds".
    std::string inspect() const;

    // Whole seconds of the value (what the duration is as JSON).
    std::int64_t as_json() const { return value_.to_i(); }
    std::int64_t to_i() const { return value_.to_i(); }
    double to_f() const { return value_.to_f(); }
    // The value's text: "86400".
    std::string to_s() const { return value_.to_s(); }

    friend bool operator==(const Duration& a, const Duration& b) { return a.value_ == b.value_; }
    friend bool operator==(const Duration& a, const Number& b) { return a.value_ == b; }
    friend std::partial_ordering operator<=>(const Duration& a, const Duration& b) { return a.value_ <=> b.value_; }
    friend std::partial_ordering operator<=>(const Duration& a, const Number& b) { return a.value_ <=> b; }

    // A number on the left, or multiplication and division, give plain numbers.
    friend Number operator+(const Number& a, const Duration& b) { return a + b.value_; }
    friend Number operator-(const Number& a, const Duration& b) { return a - b.value_; }
    friend Number operator*(const Duration& a, const Number& b) { return a.value_ * b; }
    friend Number operator*(const Number& a, const Duration& b) { return a * b.value_; }
    friend Number operator/(const Duration& a, const Number& b) { return a.value_ / b; }

private:
    DateOrTime sum(int sign, DateOrTime start) const;

    Number value_;
    std::vector<Part> parts_;
};

// Durations built from numbers. Minutes and hours are kept as seconds, weeks and
// fortnights as days; months and years exist for integers only.
Duration seconds(Number n);
Duration minutes(Number n);
Duration hours(Number n);
Duration days(Number n);
Duration weeks(Number n);
Duration fortnights(Number n);
Duration months(std::int64_t n);
Duration years(std::int64_t n);
// A fractional number of months or years has no calendar meaning here.
template<std::floating_point F>
Duration months(F) = delete;
template<std::floating_point F>
Duration years(F) = delete;

} // namespace qw::support
