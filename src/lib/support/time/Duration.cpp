/*
 * Implements Duration arithmetic and its application to times and dates. The operators add values
 * and concatenate part lists, and negation flips the value and every part. `since` and `ago`
 * replay the parts one after another through `sum`, while `after` and `before` use the value
 * alone. `inspect` totals the amounts per unit for display, and each free builder sets both the
 * fixed-length value and a single part.
 */
#include "lib/support/time/Duration.h"

#include "lib/support/core_ext/ArrayHelpers.h"
#include "lib/support/inflection/Inflector.h"
#include "lib/support/time/Date.h"
#include "lib/support/time/TimeCalculations.h"
#include "runtime/List.h"

namespace qw::support {

Duration::Duration(Number value, std::vector<Part> parts) : value_(value), parts_(std::move(parts)) {}

Duration Duration::operator+(const Duration& other) const
{
    std::vector<Part> parts = parts_;
    // Parts are concatenated, not merged, so adding 1 day to 1 day holds two day parts; `inspect`
    // sums them back.
    parts.insert(parts.end(), other.parts_.begin(), other.parts_.end());
    return Duration(value_ + other.value_, std::move(parts));
}

Duration Duration::operator+(const Number& seconds) const
{
    std::vector<Part> parts = parts_;
    // A bare number joins as a seconds part, so adding 30 moves elapsed time rather than the
    // calendar.
    parts.push_back({Unit::seconds, seconds});
    return Duration(value_ + seconds, std::move(parts));
}

Duration Duration::operator-(const Duration& other) const
{
    // Subtraction adds the negation, so the other's parts are appended with flipped signs.
    return *this + (-other);
}

Duration Duration::operator-(const Number& seconds) const
{
    return *this + (-seconds);
}

Duration Duration::operator-() const
{
    std::vector<Part> parts;
    parts.reserve(parts_.size());
    for (const Part& p : parts_)
        parts.push_back({p.unit, -p.amount});
    return Duration(-value_, std::move(parts));
}

runtime::Time Duration::since(const runtime::Time& time) const
{
    return std::get<runtime::Time>(sum(1, time));
}

DateOrTime Duration::since(const Date& date) const
{
    return sum(1, date);
}

runtime::Time Duration::since() const
{
    return since(runtime::Time::now());
}

runtime::Time Duration::ago(const runtime::Time& time) const
{
    return std::get<runtime::Time>(sum(-1, time));
}

DateOrTime Duration::ago(const Date& date) const
{
    return sum(-1, date);
}

runtime::Time Duration::ago() const
{
    return ago(runtime::Time::now());
}

runtime::Time Duration::after(const runtime::Time& time) const
{
    // Uses only the value, so a month moves exactly 2592000 seconds whatever the calendar month.
    return plus_seconds(time, value_);
}

runtime::Time Duration::before(const runtime::Time& time) const
{
    return plus_seconds(time, -value_);
}

std::string Duration::inspect() const
{
    struct Listed {
        Unit unit;
        const char* name;
    };
    static constexpr Listed order[] = {
        {Unit::years, "years"}, {Unit::months, "months"}, {Unit::days, "days"}, {Unit::seconds, "seconds"}};
    runtime::List texts;
    for (const Listed& listed : order) {
        // Each unit's total starts afresh and sums every matching part, so parts with days 1 and
        // seconds 3600 read "1 day and 3600 seconds".
        Number n;
        for (const Part& p : parts_)
            if (p.unit == listed.unit)
                n = n + p.amount;
        if (n.is_zero())
            continue;
        // The singular is used only when the total equals exactly 1.
        std::string name = n == Number(1) ? singularize(listed.name) : std::string(listed.name);
        texts.push(runtime::Value(n.to_s() + " " + name));
    }
    if (texts.empty())
        return "0 seconds";
    return to_sentence(texts);
}

DateOrTime Duration::sum(int sign, DateOrTime start) const
{
    DateOrTime t = std::move(start);
    for (const Part& part : parts_) {
        // A sign of -1 (for `ago`) negates each amount. Every part gets fresh options with only
        // its own field set.
        Number amount = part.amount * Number(sign);
        AdvanceOptions options;
        switch (part.unit) {
        case Unit::seconds:
            break;
        case Unit::days:
            options.days = amount.to_f();
            break;
        case Unit::months:
            // Months and years are truncated to integers, while days keep their fraction.
            options.months = amount.to_i();
            break;
        case Unit::years:
            options.years = amount.to_i();
            break;
        }
        if (auto* time = std::get_if<runtime::Time>(&t)) {
            t = part.unit == Unit::seconds ? plus_seconds(*time, amount) : advance(*time, options);
        } else {
            const Date& date = std::get<Date>(t);
            // On a date, a seconds part goes through Date::since, which may turn `t` into a time;
            // later parts then take the time branch.
            if (part.unit == Unit::seconds)
                t = date.since(amount);
            else
                t = date.advance(options);
        }
    }
    return t;
}

Duration seconds(Number n)
{
    return Duration(n, {{Duration::Unit::seconds, n}});
}

Duration minutes(Number n)
{
    Number s = n * Number(60);
    return Duration(s, {{Duration::Unit::seconds, s}});
}

Duration hours(Number n)
{
    Number s = n * Number(3600);
    return Duration(s, {{Duration::Unit::seconds, s}});
}

Duration days(Number n)
{
    return Duration(n * Number(86400), {{Duration::Unit::days, n}});
}

Duration weeks(Number n)
{
    // The value counts 604800 seconds per week, but the part is stored as days (n × 7), so
    // `inspect` shows days.
    return Duration(n * Number(604800), {{Duration::Unit::days, n * Number(7)}});
}

Duration fortnights(Number n)
{
    return Duration(n * Number(1209600), {{Duration::Unit::days, n * Number(14)}});
}

Duration months(std::int64_t n)
{
    // Fixed lengths: a month counts 30 days (2592000 s) and a year 365.25 days (31557600 s).
    return Duration(Number(n) * Number(2592000), {{Duration::Unit::months, n}});
}

Duration years(std::int64_t n)
{
    return Duration(Number(n) * Number(31557600.0), {{Duration::Unit::years, n}});
}

} // namespace qw::support
