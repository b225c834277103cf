#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qw::runtime {

// An instant, in integer nanoseconds since 1970-01-01 00:00:00 UTC, seen in one of three
// zones: UTC, the local zone, or a fixed offset from UTC. The zone only decides how the
// instant reads as calendar fields; equality, ordering and hashing go by the instant.
//
// The local zone is the C library's: the system's or `TZ`. The platform set-up makes ICU
// use the same zone, so calendars and formatters agree with these readers.
//
// Local calendar fields that name no instant or two instants follow one rule everywhere:
// a wall time skipped by a daylight-saving change moves forward by the length of the gap
// (02:30 on a spring-forward night becomes 03:30), and a wall time that happens twice
// takes the earlier offset, that is its first occurrence.
//
// Seconds since 1970 as a double (`to_f`, `at`) are only the stored and exchanged form.
class Time {
public:
    enum class Kind : std::uint8_t { Utc, Local, Offset };

    // Source of the current instant, in nanoseconds since 1970. Tests replace it; an empty
    // function restores the system clock. Set it before other threads read the time.
    using Clock = std::function<std::int64_t()>;
    static void set_clock(Clock clock);

    static constexpr std::int64_t nanoseconds_per_second = 1'000'000'000;

    // The beginning of 1970, in UTC.
    Time() = default;

    // Constructors from calendar fields. Ranges: month 1-12, day 1-31, hour 0-24,
    // minute 0-59, second 0-60, nanosecond 0-999999999; a day past the month's end, hour
    // 24 and second 60 carry into the next unit. Other values throw std::out_of_range
    // ("argument out of range"), as does a result outside the nanosecond range.
    static Time utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                    int second = 0, std::int64_t nanosecond = 0);
    static Time local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                      int second = 0, std::int64_t nanosecond = 0);
    // `utc_offset` in seconds east of UTC, strictly between -86400 and 86400.
    static Time with_offset(int utc_offset, int year, int month = 1, int day = 1, int hour = 0,
                            int minute = 0, int second = 0, std::int64_t nanosecond = 0);

    // The current instant in the local zone.
    static Time now();
    // An instant in the local zone from seconds since 1970 (the stored form), rounded to
    // the nearest microsecond. Throws std::out_of_range for a value that is not finite or out of range.
    static Time at(double seconds);
    static Time from_nanoseconds(std::int64_t nanoseconds, Kind kind = Kind::Local,
                                 int utc_offset = 0);

    Kind kind() const { return kind_; }
    bool is_utc() const { return kind_ == Kind::Utc; }
    bool is_local() const { return kind_ == Kind::Local; }

    std::int64_t nanoseconds_since_epoch() const { return ns_; }
    // Whole seconds since 1970, rounded down.
    std::int64_t to_i() const;
    double to_f() const;

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int min() const;
    int sec() const;
    int usec() const;
    int nsec() const;
    int wday() const; // 0 Sunday to 6 Saturday
    int yday() const; // 1 to 366
    // Seconds east of UTC in this time's zone at this instant.
    int utc_offset() const { return offset_; }
    // "UTC", the local zone's abbreviation ("CET", "AEDT"), or nothing for a fixed offset.
    std::optional<std::string> zone() const;
    bool isdst() const { return dst_; }

    // The same instant in another zone.
    Time utc() const;
    Time localtime() const;
    Time getlocal(int utc_offset) const;

    // Moves by seconds (a double, rounded to the nearest nanosecond) or nanoseconds,
    // keeping the zone kind; a local time takes the offset in force at the new instant.
    Time plus_seconds(double seconds) const;
    Time plus_nanoseconds(std::int64_t nanoseconds) const;
    Time operator+(double seconds) const { return plus_seconds(seconds); }
    Time operator-(double seconds) const { return plus_seconds(-seconds); }
    // Difference in seconds.
    double operator-(const Time& other) const;

    bool operator==(const Time& other) const { return ns_ == other.ns_; }
    auto operator<=>(const Time& other) const { return ns_ <=> other.ns_; }
    std::size_t hash() const { return std::hash<std::int64_t>{}(ns_); }

    // The time as text by strftime directives, formatted here rather than by the C
    // library, so names are English whatever the locale. Flags `-` (no padding), `_`
    // (blanks), `0` (zeros), `^` (upper case), `#` (swap case) and a width may precede a
    // directive. `%N` is the fraction of the second, 9 digits by default or as many as
    // the width (`%3N`, `%6N`), cut rather than rounded; `%L` the same with 3 digits.
    // `%z` is +hhmm, `%:z` +hh:mm, `%::z` +hh:mm:ss; `%Z` the zone name (empty for a fixed
    // offset); `%s` seconds since 1970; `%p` AM/PM, `%P` am/pm. An unknown directive is
    // copied as it stands.
    std::string strftime(std::string_view format) const;

private:
    Time(std::int64_t ns, Kind kind, int offset, bool dst)
        : ns_(ns), offset_(offset), kind_(kind), dst_(dst)
    {
    }

    struct Fields;
    Fields fields() const;
    static Time make(Kind kind, int offset, int year, int month, int day, int hour, int minute,
                     int second, std::int64_t nanosecond);

    std::int64_t ns_ = 0;
    std::int32_t offset_ = 0;
    Kind kind_ = Kind::Utc;
    bool dst_ = false;
};

} // namespace qw::runtime

template<>
struct std::hash<qw::runtime::Time> {
    std::size_t operator()(const qw::runtime::Time& t) const noexcept { return t.hash(); }
};
