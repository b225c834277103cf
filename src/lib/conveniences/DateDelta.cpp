/*
 * Moves a time by years, months, weeks, days and elapsed time. delta_components checks a
 * dictionary of symbol keys and converts it into DeltaComponents, and delta applies those to the
 * date in a calendar of the date's own time zone. The dictionary form of delta is just those two
 * calls in order.
 */
#include "lib/conveniences/DateDelta.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/dates/Calendar.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

namespace qw::conveniences {

using runtime::Time;
using runtime::Value;

Time delta(const Time& date, const DeltaComponents& c)
{
    // This tests whether each optional is present, not its value, so hours: 0 still makes a day
    // count as 86400 seconds.
    const bool very_specific = c.hours || c.minutes || c.seconds;
    const platform::Calendar calendar(platform::TimeZone::of(date));

    Time result = date;
    double elapsed = c.seconds.value_or(0) + c.minutes.value_or(0) * 60 + c.hours.value_or(0) * 3600;
    if (elapsed != 0)
        result = result.plus_seconds(elapsed);

    // Years fold into months before the one calendar step, so 1 year and 2 months adds 14 months.
    std::int64_t months = c.months + c.years * 12;
    if (months != 0)
        result = calendar.add(result, platform::Calendar::Unit::Month, months);

    double days = c.days + c.weeks * 7;
    if (days != 0) {
        if (very_specific) {
            result = result.plus_seconds(days * 86400);
        } else {
            // Whole days move the calendar; a fraction of a day is elapsed time.
            double whole = std::trunc(days);
            if (whole != 0)
                result = calendar.add(result, platform::Calendar::Unit::Day, static_cast<std::int64_t>(whole));
            if (days != whole)
                result = result.plus_seconds((days - whole) * 86400);
        }
    }
    return result;
}

namespace {

double number(const Value& v)
{
    // nil reads as 0, and any other value is taken as a float.
    return v.isNil() ? 0 : v.asFloat();
}

std::int64_t steps(const Value& v)
{
    if (v.isNil())
        return 0;
    // A non-integer count raises NoMethodError for `times`, with the receiver described by the
    // runtime.
    if (!v.isInteger())
        throw runtime::NoMethodError(
            "undefined method `times' for " + runtime::Runtime::instance().describeReceiver(v), Value::symbol("times"));
    return v.asInteger();
}

} // namespace

DeltaComponents delta_components(const runtime::Dictionary& components)
{
    static const char* const known[] = {"years", "months", "weeks", "days", "hours", "minutes", "seconds"};
    std::vector<Value> unknown;
    // Every unknown key, including keys that are not symbols, is gathered before raising, so the
    // error lists them all at once.
    for (const auto& entry : components) {
        bool found = false;
        if (entry.key.isSymbol())
            for (const char* name : known)
                found = found || entry.key.asSymbol().name() == name;
        if (!found)
            unknown.push_back(entry.key);
    }
    if (!unknown.empty()) {
        auto list = std::make_shared<runtime::List>();
        for (const auto& key : unknown)
            list->push(key);
        throw runtime::RuntimeError("Unknown arguments " + Value(list).inspect());
    }

    auto at = [&components](const char* name) {
        const Value* v = components.find(Value::symbol(name));
        return v ? *v : Value();
    };
    auto optional = [&](const char* name) -> std::optional<double> {
        // Present counts, whatever the value: even nil asks for elapsed days.
        if (!components.contains(Value::symbol(name)))
            return std::nullopt;
        return number(at(name));
    };
    DeltaComponents c;
    c.years = steps(at("years"));
    c.months = steps(at("months"));
    c.days = number(at("days"));
    c.hours = optional("hours");
    c.minutes = optional("minutes");
    c.seconds = optional("seconds");
    c.weeks = number(at("weeks"));
    return c;
}

Time delta(const Time& date, const runtime::Dictionary& components)
{
    return delta(date, delta_components(components));
}

} // namespace qw::conveniences
