/*
 * Reads dates, zones and durations from text. The detector-based readers keep only the first match
 * of DateDetector::detect. The ISO readers parse with strict en_US formatters in UTC from
 * cached_date_formatter, a per-thread map keyed by pattern that gains one entry for each new
 * pattern. parse_date and nsdate try the detector and the ISO patterns in opposite orders.
 * nstimezone tests the trimmed text against three regexes in turn and otherwise looks it up as a
 * zone name. Each offset passes through offset_zone and the seconds overload, which bound the
 * minutes and the 14-hour range.
 */
#include "lib/conveniences/DatesFromText.h"

#include <cstdlib>
#include <map>
#include <string>

#include "lib/support/core_ext/Regex.h"
#include "platform/dates/Locale.h"

namespace qw::conveniences {

using runtime::Time;

namespace {

// 14 hours in seconds, 50400: the widest offset accepted either way.
constexpr std::int64_t max_offset = 14 * 3600;

std::string_view trimmed(std::string_view text)
{
    const char* space = " \t\n\r\f\v";
    // A text that is all whitespace gives an empty view; "  +0100\n" gives "+0100".
    size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::optional<platform::TimeZone> offset_zone(char sign, int hours, int minutes)
{
    // Minutes of 60 or more are refused here. Hours are bounded only by the 14-hour limit of
    // nstimezone(seconds): "+1500" makes 54000 seconds and gives nothing.
    if (minutes >= 60)
        return std::nullopt;
    // For example '-', 5, 30 gives (18000 + 1800) × -1 = -19800 seconds.
    std::int64_t seconds = (hours * 3600 + minutes * 60) * (sign == '-' ? -1 : 1);
    return nstimezone(seconds);
}

} // namespace

std::vector<DateMatch> match(std::string_view text)
{
    return DateDetector::detect(text);
}

std::optional<Time> parse_date(std::string_view text)
{
    auto found = DateDetector::detect(text);
    if (!found.empty())
        return found.front().date;
    // The ISO stamp is tried only when the detector finds no date at all.
    return iso8601(text);
}

std::optional<platform::TimeZone> parse_time_zone(std::string_view text)
{
    auto found = DateDetector::detect(text);
    if (found.empty())
        return std::nullopt;
    return found.front().time_zone;
}

std::optional<double> parse_duration(std::string_view text)
{
    auto found = DateDetector::detect(text);
    if (found.empty())
        return std::nullopt;
    return found.front().duration;
}

std::optional<Time> iso8601(std::string_view text)
{
    // Patterns are tried in this order and the first that parses wins. A stamp without a zone is
    // read in the formatter's zone, UTC.
    for (const char* pattern : {"yyyy-MM-dd'T'HH:mm:ss", "yyyy-MM-dd'T'HH:mm:ssZ", "yyyy-MM-dd'T'HH:mm:ss.S",
                                "yyyy-MM-dd'T'HH:mm:ss.SZ"})
        if (auto date = cached_date_formatter(pattern).parse(text))
            return date;
    return std::nullopt;
}

const platform::DateFormatter& cached_date_formatter(std::string_view pattern)
{
    // std::less<> lets find take the string_view directly without building a std::string.
    thread_local std::map<std::string, platform::DateFormatter, std::less<>> formatters;
    auto found = formatters.find(pattern);
    // On the first use of a pattern in this thread, its formatter is built and inserted.
    if (found == formatters.end())
        found = formatters
                    .emplace(std::string(pattern),
                             platform::DateFormatter::with_pattern(pattern, platform::Locale::en_us(),
                                                                   platform::TimeZone::utc()))
                    .first;
    // The reference points into a std::map node, which stays in place when later patterns are
    // inserted.
    return found->second;
}

std::optional<Time> time_iso8601(std::string_view text)
{
    return cached_date_formatter("yyyy-MM-dd'T'HH:mm:ss'Z'").parse(text);
}

std::optional<Time> time_iso8601_with_timezone(std::string_view text)
{
    return cached_date_formatter("yyyy-MM-dd'T'HH:mm:ssZZZZZ").parse(text);
}

std::optional<Time> time_iso8601_with_fractional_seconds(std::string_view text)
{
    return cached_date_formatter("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'").parse(text);
}

std::optional<Time> nsdate(std::string_view text)
{
    // ISO comes first here, the reverse of parse_date, so a stamp is never handed to the detector.
    if (auto date = iso8601(text))
        return date;
    return parse_date(text);
}

std::optional<platform::TimeZone> nstimezone(std::string_view text)
{
    // Exactly four digits with an optional sign: "0530" is +05:30, and a missing sign means east
    // of UTC.
    static const support::Regex compact("\\A([+-]?)(\\d{2})(\\d{2})\\z");
    // A required sign, two hour digits and optional ":MM": "+05" or "-05:30".
    static const support::Regex separated("\\A([+-])(\\d{2})(?::(\\d{2}))?\\z");
    // GMT or UTC, alone or with a one- or two-digit hour and optional minutes.
    static const support::Regex named("\\A(?:GMT|UTC)(?:([+-])(\\d{1,2})(?::(\\d{2}))?)?\\z");
    std::string_view t = trimmed(text);
    // A group that matched nothing counts as 0 minutes.
    auto number = [](const std::string& digits) { return digits.empty() ? 0 : std::atoi(digits.c_str()); };
    // "2015" matches this form as 20 hours 15 minutes, which is 72900 seconds and over the limit,
    // so it gives nothing instead of a zone name lookup.
    if (auto m = compact.match(t))
        return offset_zone((*m)[1].empty() ? '+' : (*m)[1][0], number((*m)[2]), number((*m)[3]));
    if (auto m = separated.match(t))
        return offset_zone((*m)[1][0], number((*m)[2]), number((*m)[3]));
    if (auto m = named.match(t)) {
        // "GMT" or "UTC" alone is the zero offset.
        if (!m->matched(1))
            return platform::TimeZone::fixed(0);
        // A single-digit hour takes no minutes ("GMT+3", not "GMT+3:30").
        if ((*m)[2].size() == 1 && m->matched(3))
            return std::nullopt;
        return offset_zone((*m)[1][0], number((*m)[2]), number((*m)[3]));
    }
    // Whitespace alone gives nothing instead of a name lookup.
    if (t.empty())
        return std::nullopt;
    // Any other text is treated as a zone identifier, such as "Europe/Paris".
    return platform::TimeZone::named(t);
}

std::optional<platform::TimeZone> nstimezone(std::int64_t seconds)
{
    // Both ends are inclusive: ±50400 seconds is accepted and 50401 is not.
    if (seconds > max_offset || seconds < -max_offset)
        return std::nullopt;
    return platform::TimeZone::fixed(static_cast<int>(seconds));
}

} // namespace qw::conveniences
