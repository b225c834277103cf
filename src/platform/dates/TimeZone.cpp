/*
 * Builds TimeZone values over ICU zones and decides the process's local zone. Identifiers go
 * through icu_zone, which turns ICU's unknown-zone answer into nullptr. setup_local takes the
 * system's choice from TZ, /etc/localtime or /etc/timezone, checks it with icu_zone and installs
 * it as both ICU's default zone and the C library's TZ; local() then reads that default back.
 * Fixed offsets become SimpleTimeZones named GMT±hh:mm, and offset queries ask ICU for the raw and
 * daylight parts at an instant.
 */
#include "platform/dates/TimeZone.h"

#include "platform/dates/IcuTime.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <unistd.h>

#include <unicode/simpletz.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace qw::platform {

namespace {

std::unique_ptr<icu::TimeZone> icu_zone(std::string_view identifier)
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(
        detail::to_unicode(identifier)));
    icu::UnicodeString id;
    zone->getID(id);
    // ICU does not answer null for an identifier it cannot find: it answers a zone whose ID is
    // Etc/Unknown, and that ID is what marks the failure here.
    if (id == "Etc/Unknown")
        return nullptr;
    return zone;
}

// The zone database identifier named by a path such as /usr/share/zoneinfo/Europe/Berlin.
std::string identifier_from_path(const std::string& path)
{
    const std::string marker = "zoneinfo/";
    // rfind finds the last zoneinfo/ in the path, so /usr/share/zoneinfo/posix/Europe/Berlin first
    // gives posix/Europe/Berlin, and the prefix loop then leaves Europe/Berlin.
    const std::size_t at = path.rfind(marker);
    if (at == std::string::npos)
        return {};
    std::string id = path.substr(at + marker.size());
    // Paths into the posix/ and right/ subtrees have their prefix dropped:
    // /usr/share/zoneinfo/right/UTC gives UTC.
    for (const char* prefix : {"posix/", "right/"})
        if (id.rfind(prefix, 0) == 0)
            id = id.substr(std::string(prefix).size());
    return id;
}

std::string system_identifier()
{
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        // A leading ':' is dropped, so TZ=:Europe/Berlin gives Europe/Berlin. A value that starts
        // with '/' is read as a path: TZ=:/usr/share/zoneinfo/Asia/Tokyo gives Asia/Tokyo. A path
        // with no zoneinfo/ in it gives the empty string, which setup_local treats as an unknown
        // zone.
        std::string id = tz[0] == ':' ? tz + 1 : tz;
        if (!id.empty() && id[0] == '/')
            id = identifier_from_path(id);
        return id;
    }
    char target[PATH_MAX];
    // readlink does not end the text with a terminator, so one byte is kept back for it. If
    // /etc/localtime is not a symbolic link, the call fails and the search goes on to
    // /etc/timezone.
    const ssize_t n = readlink("/etc/localtime", target, sizeof target - 1);
    if (n > 0) {
        target[n] = '\0';
        const std::string id = identifier_from_path(target);
        if (!id.empty())
            return id;
    }
    std::ifstream file("/etc/timezone");
    std::string id;
    if (file && std::getline(file, id) && !id.empty())
        return id;
    return "UTC";
}

} // namespace

TimeZone TimeZone::local() { return TimeZone(std::shared_ptr<const icu::TimeZone>(icu::TimeZone::createDefault())); }

TimeZone TimeZone::utc() { return TimeZone(std::shared_ptr<const icu::TimeZone>(icu::TimeZone::getGMT()->clone())); }

TimeZone TimeZone::fixed(int seconds_from_utc)
{
    // Worked example: -19800 gives sign -1 and magnitude 19800, so 19800/3600 = 5 hours and
    // 19800/60 % 60 = 30 minutes, and the name is GMT-05:30.
    const int sign = seconds_from_utc < 0 ? -1 : 1;
    const int magnitude = seconds_from_utc * sign;
    char id[32];
    std::snprintf(id, sizeof id, "GMT%c%02d:%02d", sign < 0 ? '-' : '+', magnitude / 3600, magnitude / 60 % 60);
    // Seconds appear in the name only when the offset is not a whole minute: 3661 gives
    // GMT+01:01:01.
    if (magnitude % 60)
        std::snprintf(id, sizeof id, "GMT%c%02d:%02d:%02d", sign < 0 ? '-' : '+', magnitude / 3600,
                      magnitude / 60 % 60, magnitude % 60);
    // SimpleTimeZone takes its raw offset in milliseconds, so -19800 becomes -19800000.
    return TimeZone(std::make_shared<icu::SimpleTimeZone>(seconds_from_utc * 1000, icu::UnicodeString(id)));
}

std::optional<TimeZone> TimeZone::named(std::string_view identifier)
{
    std::unique_ptr<icu::TimeZone> zone = icu_zone(identifier);
    if (!zone)
        return std::nullopt;
    return TimeZone(std::shared_ptr<const icu::TimeZone>(std::move(zone)));
}

TimeZone TimeZone::of(const runtime::Time& time)
{
    switch (time.kind()) {
    case runtime::Time::Kind::Utc:
        return utc();
    case runtime::Time::Kind::Offset:
        return fixed(time.utc_offset());
    case runtime::Time::Kind::Local:
        // Local times, and any kind the switch does not name, read their fields in the process's
        // local zone.
        break;
    }
    return local();
}

std::string TimeZone::setup_local()
{
    std::string id = system_identifier();
    // An empty identifier, for example from a TZ path outside zoneinfo, never reaches ICU and goes
    // straight to the UTC fallback.
    std::unique_ptr<icu::TimeZone> zone = id.empty() ? nullptr : icu_zone(id);
    if (!zone) {
        std::fprintf(stderr, "Quindleway: time zone \"%s\" is unknown; using UTC\n", id.c_str());
        id = "UTC";
        zone = icu_zone(id);
    }
    // TZ is set to the same identifier and tzset is called, so that the C library's localtime
    // agrees with ICU's default zone.
    setenv("TZ", id.c_str(), 1);
    tzset();
    // adoptDefault takes ownership of the zone, which is why the pointer is released and not
    // deleted here.
    icu::TimeZone::adoptDefault(zone.release());
    return id;
}

std::string TimeZone::identifier() const
{
    icu::UnicodeString id;
    zone_->getID(id);
    return detail::to_utf8(id);
}

int TimeZone::offset_at(const runtime::Time& time) const
{
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // false means the instant is UTC milliseconds, not local wall time. Worked example: Berlin in
    // summer gives raw 3600000 and dst 3600000, so 7200 seconds. If ICU reports an error, the
    // offset reads as 0.
    zone_->getOffset(detail::to_udate(time), false, raw, dst, status);
    return U_SUCCESS(status) ? (raw + dst) / 1000 : 0;
}

bool TimeZone::is_dst_at(const runtime::Time& time) const
{
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone_->getOffset(detail::to_udate(time), false, raw, dst, status);
    return U_SUCCESS(status) && dst != 0;
}

// Compares the ICU zone objects themselves, not the shared pointers that hold them.
bool TimeZone::operator==(const TimeZone& other) const { return *zone_ == *other.zone_; }

} // namespace qw::platform
