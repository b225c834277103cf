#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "lib/conveniences/DateTextOptions.h"
#include "platform/dates/DateFormatter.h"
#include "runtime/Symbol.h"
#include "runtime/Time.h"

// Dates as text and dates from calendar components. The two texts the program stores and
// compares are the day text, `ymd` ("2015-01-05"), and the session stamp, `iso8601`
// ("2015-01-05 13:45:07.123"), both in local time and the same under every locale.
namespace qw::conveniences {

// A part of a named format: a symbol is a date-field template formatted on its own
// (en_US), a text is copied as it stands.
using DateFormatPart = std::variant<runtime::Symbol, std::string>;

// The named formats, in order: iso8601, ymd, hms.
const std::vector<std::pair<runtime::Symbol, std::vector<DateFormatPart>>>& garnish_formats();

// The date by a named format; RuntimeError "No format found for :name" for a name that
// is not one.
std::string string_with_format(const runtime::Time& date, runtime::Symbol format, const DateTextOptions& options = {});
// The date by a template that the locale turns into its own pattern: "d" is the bare day
// of the month, "M" the month number, "YYYY" the week-based year, "MMMd" "Jan 5" in en_US.
std::string string_with_format(const runtime::Time& date, std::string_view template_text,
                               const DateTextOptions& options = {});
inline std::string string_with_format(const runtime::Time& date, const char* template_text,
                                      const DateTextOptions& options = {})
{
    return string_with_format(date, std::string_view(template_text), options);
}
inline std::string string_with_format(const runtime::Time& date, const std::string& template_text,
                                      const DateTextOptions& options = {})
{
    return string_with_format(date, std::string_view(template_text), options);
}

// The date in the current locale's styles, in the local zone: by default the medium date
// without a time.
std::string string_with_style(const runtime::Time& date,
                              platform::DateFormatter::Style date_style = platform::DateFormatter::Style::Medium,
                              platform::DateFormatter::Style time_style = platform::DateFormatter::Style::None);

// Reads back a text written with a named format, in the options' time zone (default:
// local): the whole text must match. A wall time that a daylight-saving change skips moves
// forward by the gap; one that it repeats reads as its first occurrence. Nothing when the
// text does not match; RuntimeError as above for an unknown name.
std::optional<runtime::Time> date_with_format(std::string_view text, runtime::Symbol format,
                                              const DateTextOptions& options = {});

// The date that the Gregorian calendar in the local zone forms from components by name
// ("year", "month", "day", "hour", "minute", "second", "nanosecond", "weekday",
// "weekdayOrdinal", "quarter", "weekOfMonth", "weekOfYear", "yearForWeekOfYear"), set in
// order; components not given take the calendar's defaults and values out of range carry
// over (month 13 is January of the next year). Nothing when the calendar forms no date. A
// name that is no component raises NoMethodError; a value too large for its component
// raises RangeError.
std::optional<runtime::Time> from_components(const std::vector<std::pair<std::string, std::int64_t>>& components);

} // namespace qw::conveniences
