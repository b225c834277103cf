#pragma once

#include <optional>
#include <string_view>

namespace qw::support {

// The days of the week, numbered from Monday as weeks are counted here.
enum class Weekday { monday = 0, tuesday, wednesday, thursday, friday, saturday, sunday };

// "monday" … "sunday".
std::string_view weekday_name(Weekday day);
std::optional<Weekday> weekday_from_name(std::string_view name);
// Number of the day in the week, Monday 0 to Sunday 6.
inline int days_into_week(Weekday day) { return static_cast<int>(day); }

} // namespace qw::support
