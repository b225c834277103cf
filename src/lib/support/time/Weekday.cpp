/*
 * Maps weekdays to their lowercase names and back by position in a seven-entry table, whose order
 * must match the enum's Monday-first numbering.
 */
#include "lib/support/time/Weekday.h"

#include <array>

namespace qw::support {

namespace {
constexpr std::array<std::string_view, 7> names = {"monday", "tuesday", "wednesday", "thursday",
                                                    "friday", "saturday", "sunday"};
}

std::string_view weekday_name(Weekday day)
{
    return names[static_cast<std::size_t>(day)];
}

std::optional<Weekday> weekday_from_name(std::string_view name)
{
    // Matching is exact and case-sensitive; any other spelling gives no weekday.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<Weekday>(i);
    return std::nullopt;
}

} // namespace qw::support
