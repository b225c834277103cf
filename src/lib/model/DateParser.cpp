#include "lib/model/DateParser.h"

#include <algorithm>
#include <string>

#include "lib/support/Regex.h"
#include "platform/DateFormatter.h"
#include "platform/Locale.h"
#include "runtime/ArgumentError.h"

namespace qw::model {

namespace {

using support::Regex;

constexpr const char* months = "(?:January|February|March|April|May|June|July|August|September|October|November|December"
                               "|Jan|Feb|Mar|Apr|Jun|Jul|Aug|Sep|Oct|Nov|Dec)";

// The zone named at the end of a date, and the ICU pattern letters that read it.
std::optional<platform::TimeZone> zone_of(const std::string& zone)
{
    if (zone.empty())
        return std::nullopt;
    if (zone == "Z" || zone == "GMT" || zone == "UTC")
        return platform::TimeZone::utc();
    if (zone[0] == '+' || zone[0] == '-') {
        std::string digits;
        for (char c : zone) {
            if (c >= '0' && c <= '9')
                digits += c;
        }
        int seconds = std::stoi(digits.substr(0, 2)) * 3600 + std::stoi(digits.substr(2, 2)) * 60;
        return platform::TimeZone::fixed(zone[0] == '-' ? -seconds : seconds);
    }
    return platform::TimeZone::named(zone);
}

std::optional<runtime::Time> parse_with(const std::string& pattern, const std::string& text,
    const std::optional<platform::TimeZone>& zone)
{
    auto formatter = platform::DateFormatter::with_pattern(pattern, platform::Locale::en_us(),
        zone ? *zone : platform::TimeZone::local());
    return formatter.parse(text);
}

// A month name as ICU reads it: full names with MMMM, short ones with MMM.
std::string month_letters(const std::string& month)
{
    return month.size() > 3 ? "MMMM" : "MMM";
}

void add(std::vector<DateParser::DateMatch>& found, const Regex::Match& match, std::size_t location,
    const std::optional<runtime::Time>& date, std::optional<platform::TimeZone> zone)
{
    if (!date)
        return;
    found.push_back({ *date, std::move(zone), 0, location, match.text().size() });
}

// Scans the text with one form and answers each match with its position.
template <typename Read>
void scan(std::string_view text, const Regex& form, Read read)
{
    std::size_t from = 0;
    while (from < text.size()) {
        auto match = form.match(text.substr(from));
        if (!match)
            break;
        std::size_t at = text.substr(from).find(match->text());
        read(*match, from + at);
        from += at + std::max<std::size_t>(match->text().size(), 1);
    }
}

}

std::vector<DateParser::DateMatch> DateParser::detect(std::string_view text)
{
    std::vector<DateMatch> found;

    static const Regex iso(
        "\\b(\\d{4}-\\d{2}-\\d{2})(?:([T ])(\\d{2}:\\d{2})(:\\d{2})?(\\.\\d{3})?(Z|[+-]\\d{2}:?\\d{2})?)?\\b");
    scan(text, iso, [&](const Regex::Match& m, std::size_t at) {
        std::string pattern = "yyyy-MM-dd";
        std::string zone = m.matched(6) ? m[6] : "";
        if (m.matched(3)) {
            pattern += m[2] == "T" ? "'T'HH:mm" : "' 'HH:mm";
            if (m.matched(4))
                pattern += ":ss";
            if (m.matched(5))
                pattern += ".SSS";
            if (zone == "Z")
                pattern += "'Z'";
            else if (!zone.empty())
                pattern += zone.find(':') != std::string::npos ? "XXX" : "XX";
        }
        add(found, m, at, parse_with(pattern, m.text(), zone_of(zone)), zone_of(zone));
    });

    static const Regex day_first(std::string("\\b(\\d{1,2}) (") + months
        + ")\\.? (\\d{4})(?:,? (\\d{1,2}:\\d{2})(?: ?([AaPp][Mm]))?(?: (GMT|UTC|[A-Z]{3,4}))?)?\\b");
    scan(text, day_first, [&](const Regex::Match& m, std::size_t at) {
        std::string zone = m.matched(6) ? m[6] : "";
        std::string normalized = m[1] + " " + m[2] + " " + m[3];
        std::string pattern = "d " + month_letters(m[2]) + " yyyy";
        if (m.matched(4)) {
            normalized += " " + m[4];
            pattern += m.matched(5) ? " h:mm" : " H:mm";
            if (m.matched(5)) {
                normalized += " " + m[5];
                pattern += " a";
            }
        }
        add(found, m, at, parse_with(pattern, normalized, zone_of(zone)), zone_of(zone));
    });

    static const Regex month_first(std::string("\\b(") + months
        + ")\\.? (\\d{1,2}),? (\\d{4})(?:,?(?: at)? (\\d{1,2}:\\d{2})(?: ?([AaPp][Mm]))?(?: (GMT|UTC|[A-Z]{3,4}))?)?\\b");
    scan(text, month_first, [&](const Regex::Match& m, std::size_t at) {
        std::string zone = m.matched(6) ? m[6] : "";
        std::string normalized = m[1] + " " + m[2] + " " + m[3];
        std::string pattern = month_letters(m[1]) + " d yyyy";
        if (m.matched(4)) {
            normalized += " " + m[4];
            pattern += m.matched(5) ? " h:mm" : " H:mm";
            if (m.matched(5)) {
                normalized += " " + m[5];
                pattern += " a";
            }
        }
        add(found, m, at, parse_with(pattern, normalized, zone_of(zone)), zone_of(zone));
    });

    // Text order; of dates starting at one place the longest reading counts, and a date
    // inside another is not a date of its own.
    std::sort(found.begin(), found.end(), [](const DateMatch& a, const DateMatch& b) {
        return a.location != b.location ? a.location < b.location : a.length > b.length;
    });
    std::vector<DateMatch> dates;
    std::size_t end = 0;
    for (auto& date : found) {
        if (!dates.empty() && date.location < end)
            continue;
        end = date.location + date.length;
        dates.push_back(std::move(date));
    }
    return dates;
}

namespace {

DateParser::DateMatch first_date(std::string_view text)
{
    auto dates = DateParser::detect(text);
    if (dates.empty())
        throw runtime::ArgumentError("no date found in the text \"" + std::string(text) + "\"");
    return dates.front();
}

}

runtime::Time DateParser::parse_date(std::string_view text)
{
    return first_date(text).date;
}

std::optional<platform::TimeZone> DateParser::parse_time_zone(std::string_view text)
{
    return first_date(text).time_zone;
}

double DateParser::parse_duration(std::string_view text)
{
    return first_date(text).duration;
}

} // namespace qw::model
