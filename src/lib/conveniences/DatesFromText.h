#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "lib/conveniences/DateDetector.h"
#include "platform/dates/DateFormatter.h"
#include "platform/dates/TimeZone.h"
#include "runtime/Time.h"

// Dates, zones and durations read from text: the first date that DateDetector finds
// (English only), fixed ISO 8601 stamps in UTC, and zones from names and offsets.
namespace qw::conveniences {

// Every date the detector finds, in text order.
std::vector<DateMatch> match(std::string_view text);
// The first date found, else the text read as an ISO stamp; nothing when neither reads.
std::optional<runtime::Time> parse_date(std::string_view text);
// The zone and the duration of the first date found; nothing when none is found.
std::optional<platform::TimeZone> parse_time_zone(std::string_view text);
std::optional<double> parse_duration(std::string_view text);
// The text as "yyyy-MM-dd'T'HH:mm:ss", then with "Z" (an offset), then with fractional
// seconds, then both; a stamp without zone is UTC. The first pattern that reads it wins.
std::optional<runtime::Time> iso8601(std::string_view text);

// The strict formatter of this thread for a pattern, in UTC, made on first use and kept
// for the thread's life: formatters are never shared between threads.
const platform::DateFormatter& cached_date_formatter(std::string_view pattern);
// Stamps "2015-01-05T13:45:07Z", "2015-01-05T13:45:07+01:00" and
// "2015-01-05T13:45:07.123Z"; nothing for a text of another form.
std::optional<runtime::Time> time_iso8601(std::string_view text);
std::optional<runtime::Time> time_iso8601_with_timezone(std::string_view text);
std::optional<runtime::Time> time_iso8601_with_fractional_seconds(std::string_view text);

// The text as an ISO stamp, else the first date found in it.
std::optional<runtime::Time> nsdate(std::string_view text);
// The zone that the whole trimmed text writes: "+HHMM" or "HHMM", "+HH:MM", "+HH", "GMT"
// or "UTC" alone or followed by "+H", "+HH" or "+HH:MM", or a zone identifier that ICU
// knows ("Europe/Paris"). Minutes are below 60 and an offset is at most 14 hours either
// way; anything else gives nothing ("2015" is no offset).
std::optional<platform::TimeZone> nstimezone(std::string_view text);
// The fixed zone so many seconds east of UTC; nothing beyond 14 hours either way.
std::optional<platform::TimeZone> nstimezone(std::int64_t seconds_from_utc);

} // namespace qw::conveniences
