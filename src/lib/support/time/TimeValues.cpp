/*
 * Converts between script values and the time library's C++ types: numbers, duration objects, and
 * the option dictionaries taken by advance and change.
 */
#include "lib/support/time/TimeValues.h"

#include "lib/support/time/DurationObject.h"
#include "runtime/Dictionary.h"

namespace qw::support {

using runtime::Value;

Number number_from(const Value& v)
{
    // Any value that is not an integer goes through asFloat.
    if (v.isInteger())
        return v.asInteger();
    return v.asFloat();
}

Value number_value(const Number& n)
{
    return n.is_integer() ? Value(n.to_i()) : Value(n.to_f());
}

const DurationObject* duration_in(const Value& v)
{
    // Null when the value holds no DurationObject.
    auto p = v.pointerAs<DurationObject>();
    return p.get();
}

AdvanceOptions advance_options(const Value& v)
{
    AdvanceOptions o;
    for (const auto& [key, value] : v.asDictionary()) {
        // Nil entries are skipped and leave the option unset, and unknown keys are ignored. years
        // and months must be integers, and the other keys are read as floats.
        if (value.isNil())
            continue;
        const std::string& k = key.asSymbol().name();
        if (k == "years")
            o.years = value.asInteger();
        else if (k == "months")
            o.months = value.asInteger();
        else if (k == "weeks")
            o.weeks = value.asFloat();
        else if (k == "days")
            o.days = value.asFloat();
        else if (k == "hours")
            o.hours = value.asFloat();
        else if (k == "minutes")
            o.minutes = value.asFloat();
        else if (k == "seconds")
            o.seconds = value.asFloat();
    }
    return o;
}

ChangeOptions change_options(const Value& v)
{
    ChangeOptions o;
    for (const auto& [key, value] : v.asDictionary()) {
        const std::string& k = key.asSymbol().name();
        // Unlike advance_options, there is no nil check, and every known key except usec must hold
        // an integer. Whichever of usec and nsec comes later in the dictionary wins.
        auto field = [&] { return static_cast<int>(value.asInteger()); };
        if (k == "year")
            o.year = field();
        else if (k == "month")
            o.month = field();
        else if (k == "day")
            o.day = field();
        else if (k == "hour")
            o.hour = field();
        else if (k == "min")
            o.min = field();
        else if (k == "sec")
            o.sec = field();
        else if (k == "usec")
            o.nsec = static_cast<std::int64_t>(value.asFloat() * 1000 + 0.5);
        else if (k == "nsec")
            o.nsec = value.asInteger();
    }
    return o;
}

} // namespace qw::support
