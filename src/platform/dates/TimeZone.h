#pragma once

#include <unicode/uversion.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/Time.h"

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace qw::platform {

// A time zone for calendars and formatters: the process's local zone, UTC, a zone by its
// identifier ("Europe/Berlin") or a fixed offset from UTC. Immutable and cheap to copy.
class TimeZone {
public:
    // The zone ICU uses by default, which `setup_local` makes the C library's zone too.
    static TimeZone local();
    static TimeZone utc();
    static TimeZone fixed(int seconds_from_utc);
    // Nothing when ICU does not know the identifier.
    static std::optional<TimeZone> named(std::string_view identifier);
    // The zone in which `time` reads its fields: UTC, the local zone or its fixed offset.
    static TimeZone of(const runtime::Time& time);

    // Decides the process's local zone once at start, before any other thread runs: `TZ`
    // (an identifier, optionally with a leading ':', or a path into the zone database),
    // else the system's /etc/localtime or /etc/timezone, else UTC. The C library and ICU
    // are both set to that zone. A zone that ICU does not know (a POSIX rule text, for
    // example) cannot be shared, so both fall back to UTC and a line goes to standard
    // error. Answers the identifier in force.
    static std::string setup_local();

    std::string identifier() const;
    // Seconds east of UTC in force at the instant.
    int offset_at(const runtime::Time& time) const;
    bool is_dst_at(const runtime::Time& time) const;

    bool operator==(const TimeZone& other) const;

    const icu::TimeZone& icu() const { return *zone_; }

private:
    explicit TimeZone(std::shared_ptr<const icu::TimeZone> zone) : zone_(std::move(zone)) {}

    std::shared_ptr<const icu::TimeZone> zone_;
};

} // namespace qw::platform
