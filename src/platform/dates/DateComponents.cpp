/*
 * Sets one field of DateComponents chosen by its text name. "nanosecond" is stored directly as
 * int64, and every other name is found in a table of member pointers and range-checked to int.
 */
#include "platform/dates/DateComponents.h"

#include <limits>

namespace qw::platform {

bool DateComponents::set(std::string_view name, std::int64_t value)
{
    if (name == "nanosecond") {
        nanosecond = value;
        return true;
    }
    // Entry i here must name the same field as names[i]. A new component needs both arrays and the
    // static_assert count changed together.
    std::optional<int> DateComponents::* const fields[] = {
        &DateComponents::era,     &DateComponents::year,          &DateComponents::month,
        &DateComponents::day,     &DateComponents::hour,          &DateComponents::minute,
        &DateComponents::second,  &DateComponents::weekday,       &DateComponents::weekday_ordinal,
        &DateComponents::quarter, &DateComponents::week_of_month, &DateComponents::week_of_year,
        &DateComponents::year_for_week_of_year,
    };
    constexpr std::string_view names[] = {
        "era",    "year",    "month",          "day",     "hour",        "minute",     "second",
        "weekday", "weekdayOrdinal", "quarter", "weekOfMonth", "weekOfYear", "yearForWeekOfYear",
    };
    static_assert(std::size(names) == 13);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (names[i] != name)
            continue;
        // A value outside int leaves the field unchanged and answers false.
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return false;
        this->*fields[i] = static_cast<int>(value);
        return true;
    }
    return false;
}

} // namespace qw::platform
