#include "lib/conveniences/DateDetector.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "lib/support/core_ext/Regex.h"
#include "lib/support/core_ext/Utf8.h"
#include "lib/support/time/Date.h"
#include "lib/support/time/Weekday.h"
#include "platform/dates/DateFormatter.h"
#include "platform/dates/Locale.h"

namespace qw::conveniences {

namespace {

using runtime::Time;
using support::Regex;

constexpr const char* months = "(?:January|February|March|April|May|June|July|August|September|October|November|December"
                               "|Jan|Feb|Mar|Apr|Jun|Jul|Aug|Sep|Oct|Nov|Dec)";
constexpr const char* weekdays = "(Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday)";
// A weekday written before a date belongs to it: "Thursday, March 12, 2015".
constexpr const char* weekday_prefix = "(?:(?:Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday"
                                       "|Sun|Mon|Tue|Wed|Thu|Fri|Sat)\\.?,? )?";
// An optional clock time after a relative day: "at 5", "at 5:30 pm", "at 17:00".
constexpr const char* at_clock = "(?:,? at (\\d{1,2})(?::(\\d{2}))?(?: ?([ap]m))?)?";
// What joins the two ends of a range: "to", "until", "till" or a dash.
constexpr const char* range_joint = "\\s*(?:-|\u2013|to|until|till)\\s*";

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

std::optional<Time> parse_with(const std::string& pattern, const std::string& text,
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

// The wall-clock fields of a time as seen in a zone (the local zone when none is named).
struct Wall {
    int year, month, day;
};

Wall wall_of(const Time& time, const std::optional<platform::TimeZone>& zone)
{
    Time seen = zone ? time.getlocal(zone->offset_at(time)) : time.localtime();
    return { seen.year(), seen.month(), seen.day() };
}

std::optional<Time> at_wall(const Wall& day, int hour, int minute, const std::optional<platform::TimeZone>& zone,
    const Time& near)
{
    if (hour > 23 || minute > 59)
        return std::nullopt;
    if (zone)
        return Time::with_offset(zone->offset_at(near), day.year, day.month, day.day, hour, minute);
    return Time::local(day.year, day.month, day.day, hour, minute);
}

// A clock time read from its groups: an hour, optional minutes, an optional am or pm.
// Without am or pm, an hour from 1 to 7 said after "at" is taken as the afternoon's.
std::optional<std::pair<int, int>> clock_of(const Regex::Match& m, std::size_t hour_group, bool after_at)
{
    if (!m.matched(hour_group))
        return std::nullopt;
    int hour = std::stoi(m[hour_group]);
    int minute = m.matched(hour_group + 1) ? std::stoi(m[hour_group + 1]) : 0;
    if (m.matched(hour_group + 2)) {
        if (hour < 1 || hour > 12)
            return std::pair(99, 0);
        std::string half = support::utf8::downcase(m[hour_group + 2]);
        hour = hour % 12 + (half == "pm" ? 12 : 0);
    } else if (after_at && hour >= 1 && hour <= 7) {
        hour += 12;
    }
    return std::pair(hour, minute);
}

struct Found {
    DateMatch match;
    bool has_time = false;
};

void add(std::vector<Found>& found, const Regex::Match& match, const std::optional<Time>& date,
    std::optional<platform::TimeZone> zone, bool has_time)
{
    if (!date)
        return;
    found.push_back({ { *date, std::move(zone), 0, match.begin(), match.text().size() }, has_time });
}

void find_absolute(std::string_view text, std::vector<Found>& found)
{
    static const Regex iso(
        "\\b(\\d{4}-\\d{2}-\\d{2})(?:([T ])(\\d{2}:\\d{2})(:\\d{2})?(\\.\\d{3})?(Z|[+-]\\d{2}:?\\d{2})?)?\\b");
    for (const auto& m : iso.scan(text)) {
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
        add(found, m, parse_with(pattern, m.text(), zone_of(zone)), zone_of(zone), m.matched(3));
    }

    // The English forms, day first ("12 March 2015") and month first ("March 12, 2015"),
    // each with an optional clock time and zone. Groups: day, month, year in the order
    // written, then time, am or pm, zone.
    static const Regex day_first(std::string("\\b") + weekday_prefix + "(\\d{1,2}) (" + months
        + ")\\.? (\\d{4})(?:,?(?: at)? (\\d{1,2}:\\d{2})(?: ?([AaPp][Mm]))?(?: (GMT|UTC|[A-Z]{3,4}))?)?\\b");
    static const Regex month_first(std::string("\\b") + weekday_prefix + "(" + months
        + ")\\.? (\\d{1,2}),? (\\d{4})(?:,?(?: at)? (\\d{1,2}:\\d{2})(?: ?([AaPp][Mm]))?(?: (GMT|UTC|[A-Z]{3,4}))?)?\\b");
    for (bool month_leads : { false, true }) {
        for (const auto& m : (month_leads ? month_first : day_first).scan(text)) {
            const std::string& month = month_leads ? m[1] : m[2];
            const std::string& day = month_leads ? m[2] : m[1];
            std::string zone = m.matched(6) ? m[6] : "";
            std::string normalized = day + " " + month + " " + m[3];
            std::string pattern = "d " + month_letters(month) + " yyyy";
            if (m.matched(4)) {
                normalized += " " + m[4];
                pattern += m.matched(5) ? " h:mm" : " H:mm";
                if (m.matched(5)) {
                    normalized += " " + m[5];
                    pattern += " a";
                }
            }
            add(found, m, parse_with(pattern, normalized, zone_of(zone)), zone_of(zone), m.matched(4));
        }
    }
}

// Days and times said relative to now: "today", "tomorrow", "yesterday", a weekday
// ("Tuesday" or "this Tuesday" is the nearest one from today on, "next Tuesday" the first
// after today, "last Tuesday" the last before today), each with an optional "at" time,
// and "in 3 days", "in 2 hours", "in 30 minutes", "in a week". A day without a time is
// that day's midnight, as for written dates.
void find_relative(std::string_view text, std::vector<Found>& found)
{
    const Time now = Time::now();
    const support::Date today = support::Date::today();
    auto on_day = [&](const Regex::Match& m, const support::Date& day, std::size_t clock_group) {
        auto clock = clock_of(m, clock_group, true);
        Wall wall { day.year(), day.month(), day.day() };
        add(found, m, at_wall(wall, clock ? clock->first : 0, clock ? clock->second : 0, std::nullopt, now),
            std::nullopt, clock.has_value());
    };

    static const Regex named_day(std::string("\\b(today|tonight|tomorrow|yesterday)\\b") + at_clock, Regex::ignore_case);
    for (const auto& m : named_day.scan(text)) {
        std::string word = support::utf8::downcase(m[1]);
        int shift = word == "tomorrow" ? 1 : word == "yesterday" ? -1 : 0;
        on_day(m, today + shift, 2);
    }

    static const Regex weekday(std::string("\\b(?:(next|last|this) )?") + weekdays + "\\b" + at_clock, Regex::ignore_case);
    for (const auto& m : weekday.scan(text)) {
        // The pattern only lets weekday names through; wday() counts from Sunday.
        int wanted = (support::days_into_week(*support::weekday_from_name(support::utf8::downcase(m[2]))) + 1) % 7;
        int ahead = (wanted - today.wday() + 7) % 7;
        std::string which = support::utf8::downcase(m[1]);
        int shift = ahead;
        if (which == "next")
            shift = ahead == 0 ? 7 : ahead;
        else if (which == "last")
            shift = ahead == 0 ? -7 : ahead - 7;
        on_day(m, today + shift, 3);
    }

    static const Regex in_amount("\\bin (\\d+|an?|one|two|three|four|five|six|seven|eight|nine|ten) "
                                 "(minute|hour|day|week)s?\\b",
        Regex::ignore_case);
    static const char* counts[] = { "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten" };
    for (const auto& m : in_amount.scan(text)) {
        std::string amount = support::utf8::downcase(m[1]);
        long long count = 1;
        if (std::isdigit(static_cast<unsigned char>(amount[0])))
            count = std::stoll(amount.substr(0, 9));
        else if (amount != "a" && amount != "an")
            count = std::find(std::begin(counts), std::end(counts), amount) - std::begin(counts);
        // Far beyond any plan: not read as a date.
        if (count > 100000)
            continue;
        std::string unit = support::utf8::downcase(m[2]);
        if (unit == "minute" || unit == "hour") {
            add(found, m, now + static_cast<double>(count) * (unit == "hour" ? 3600 : 60), std::nullopt, true);
        } else {
            support::Date day = today + count * (unit == "week" ? 7 : 1);
            Time local_now = now.localtime();
            add(found, m, Time::local(day.year(), day.month(), day.day(), local_now.hour(), local_now.min(), local_now.sec()),
                std::nullopt, true);
        }
    }
}

// Text order; of dates starting at one place the longest reading counts, and a date
// inside another is not a date of its own.
std::vector<Found> in_text_order(std::vector<Found> found)
{
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.match.location != b.match.location ? a.match.location < b.match.location
                                                    : a.match.length > b.match.length;
    });
    std::vector<Found> dates;
    std::size_t end = 0;
    for (auto& date : found) {
        if (!dates.empty() && date.match.location < end)
            continue;
        end = date.match.location + date.match.length;
        dates.push_back(std::move(date));
    }
    return dates;
}

// A range is one date: two dates joined by "to", "until", "till" or a dash ("12 March 2015
// to 14 March 2015"), or a date with a time and a later clock time of the same day
// ("March 12, 2015 2:00 PM - 4:00 PM"). Its duration is the seconds between the ends.
std::vector<DateMatch> join_ranges(std::string_view text, std::vector<Found> dates)
{
    static const Regex joint(std::string("\\A") + range_joint + "\\z", Regex::ignore_case);
    static const Regex clock_end(std::string("\\A") + range_joint + "(\\d{1,2})(?::(\\d{2}))(?: ?([AaPp][Mm]))?\\b",
        Regex::ignore_case);
    std::vector<DateMatch> joined;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        auto& first = dates[i].match;
        std::size_t end = first.location + first.length;
        if (i + 1 < dates.size()) {
            const auto& second = dates[i + 1].match;
            if (second.date.nanoseconds_since_epoch() > first.date.nanoseconds_since_epoch()
                && joint.search(text.substr(end, second.location - end))) {
                first.duration = static_cast<double>(second.date.nanoseconds_since_epoch() - first.date.nanoseconds_since_epoch())
                    / Time::nanoseconds_per_second;
                first.length = second.location + second.length - first.location;
                joined.push_back(std::move(first));
                ++i;
                continue;
            }
        }
        if (dates[i].has_time) {
            if (auto m = clock_end.match(text.substr(end))) {
                auto clock = clock_of(*m, 1, false);
                auto until = at_wall(wall_of(first.date, first.time_zone), clock->first, clock->second, first.time_zone,
                    first.date);
                bool next_date_inside = i + 1 < dates.size() && dates[i + 1].match.location < end + m->end();
                if (until && until->nanoseconds_since_epoch() > first.date.nanoseconds_since_epoch() && !next_date_inside) {
                    first.duration = static_cast<double>(until->nanoseconds_since_epoch() - first.date.nanoseconds_since_epoch())
                        / Time::nanoseconds_per_second;
                    first.length += m->end();
                }
            }
        }
        joined.push_back(std::move(first));
    }
    return joined;
}

}

std::vector<DateMatch> DateDetector::detect(std::string_view text)
{
    std::vector<Found> found;
    find_absolute(text, found);
    find_relative(text, found);
    return join_ranges(text, in_text_order(std::move(found)));
}

} // namespace qw::conveniences
