#pragma once

#include <compare>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/support/time/AdvanceOptions.h"
#include "lib/support/time/ChangeOptions.h"
#include "lib/support/time/Duration.h"
#include "lib/support/time/Number.h"
#include "lib/support/time/Weekday.h"
#include "runtime/Time.h"

namespace qw::support {

// A calendar date over one held time. A date made from year, month and day holds
// 00:00:00 UTC of that day, so its fields are exactly the ones given; `today()` holds
// the current instant in the local zone and reads its fields there. Every field is read
// from the held time; a date never changes after it is made.
class Date {
public:
    // A named format: strftime directives, or a function of the date.
    using Format = std::variant<std::string, std::function<std::string(const Date&)>>;

    // Fields are passed to the runtime's UTC constructor as they are.
    Date(int year, int month, int day);
    // Missing fields give a date holding the current instant, as `today()` does.
    static Date make(std::optional<int> year, std::optional<int> month, std::optional<int> day);

    static Date today();
    static Date current() { return today(); }
    static Date yesterday();
    static Date tomorrow();
    static bool gregorian_leap(std::int64_t year);

    // The first day of the week: the current thread's choice, else the process default,
    // else Monday.
    static Weekday beginning_of_week();
    // Sets the current thread's week start.
    static Weekday set_beginning_of_week(Weekday day);
    // By name ("sunday"); another name throws ArgumentError "Invalid beginning of week: "
    // followed by the name, and nothing is stored.
    static Weekday set_beginning_of_week(std::string_view day);
    static Weekday find_beginning_of_week(std::string_view day);
    static std::optional<Weekday> beginning_of_week_default();
    static void set_beginning_of_week_default(std::optional<Weekday> day);

    // Named formats, looked up at each call; entries may be added or replaced.
    static std::vector<std::pair<std::string, Format>>& date_formats();

    int year() const { return value_.year(); }
    int month() const { return value_.month(); }
    int day() const { return value_.day(); }
    int wday() const { return value_.wday(); }
    std::string strftime(std::string_view format) const { return value_.strftime(format); }

    // n days later (n may be negative or fractional: the held time's wall clock moves by
    // n × 86400 seconds and the date is the day it lands on). A duration moves by its parts: a
    // date while they are calendar parts, a time once seconds are among them.
    Date operator+(const Number& days) const;
    DateOrTime operator+(const Duration& duration) const;
    Date operator-(const Number& days) const;
    DateOrTime operator-(const Duration& duration) const;
    // Days between two dates (fractional), seconds between a date and a time.
    double operator-(const Date& other) const;
    double operator-(const runtime::Time& other) const;
    // Months on, the day clamped to the target month's length; `<<` goes back.
    Date operator>>(std::int64_t months) const;
    Date operator<<(std::int64_t months) const;
    Date succ() const { return *this + 1; }

    Date advance(const AdvanceOptions& options) const;
    Date change(const ChangeOptions& options) const;
    runtime::Time ago(const Number& seconds) const;
    runtime::Time since(const Number& seconds) const;
    runtime::Time since(const Duration& duration) const;

    const runtime::Time& to_time() const { return value_; }
    runtime::Time beginning_of_day() const { return value_; }
    runtime::Time midnight() const { return value_; }
    runtime::Time end_of_day() const;
    const Date& to_date() const { return *this; }

    // Unpadded year-month-day, "2014-3-5", unless a named format is asked for.
    std::string to_formatted_s(std::string_view format = "default") const;
    std::string to_s(std::string_view format = "default") const { return to_formatted_s(format); }
    std::string to_default_s() const;
    // "Wed, 05 Mar 2014".
    std::string inspect() const;

    // Equal when year, month and day are.
    bool operator==(const Date& other) const;
    bool operator==(const runtime::Time& other) const;
    // Ordered by the held instant against the other date's held time, or the time.
    std::strong_ordering operator<=>(const Date& other) const { return value_ <=> other.value_; }
    std::strong_ordering operator<=>(const runtime::Time& other) const { return value_ <=> other; }

private:
    explicit Date(runtime::Time held) : value_(held) {}

    runtime::Time value_;
};

} // namespace qw::support
