#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qw::platform {

// Calendar components of a date, each one present or not. Read from a date by
// `Calendar::components`, or filled by a caller to form a date (`Calendar::date_from`) or
// to move one (`Calendar::add`). Weekdays count 1 for Sunday to 7 for Saturday.
struct DateComponents {
    std::optional<int> era;
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<int> hour;
    std::optional<int> minute;
    std::optional<int> second;
    std::optional<std::int64_t> nanosecond;
    std::optional<int> weekday;
    std::optional<int> weekday_ordinal;
    std::optional<int> quarter;
    std::optional<int> week_of_month;
    std::optional<int> week_of_year;
    std::optional<int> year_for_week_of_year;

    // Sets a component by its name: "era", "year", "month", "day", "hour", "minute",
    // "second", "nanosecond", "weekday", "weekdayOrdinal", "quarter", "weekOfMonth",
    // "weekOfYear", "yearForWeekOfYear". Answers false, changing nothing, for any other
    // name or for a value that the component cannot hold.
    bool set(std::string_view name, std::int64_t value);

    bool operator==(const DateComponents&) const = default;
};

} // namespace qw::platform
