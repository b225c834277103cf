/*
 * Implements Time's calendar arithmetic with closed-form proleptic Gregorian formulas that convert
 * dates to and from day counts since 1970. localtime_r is asked only for the offset, DST flag and
 * zone name at a given second. Constructors validate fields, build a wall-clock second count and
 * map it to an instant: directly for UTC, by subtracting the offset, or through resolve_local.
 * They all end in from_nanoseconds, which fixes the offset stored beside the instant. Readers
 * recompute the calendar fields from ns_ and offset_ through fields() on every call, and strftime
 * formats them itself. A mutex-guarded clock hook can replace the system clock in now().
 */
#include "runtime/Time.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace qw::runtime {

namespace {

constexpr std::int64_t NS = Time::nanoseconds_per_second;
constexpr std::int64_t SECONDS_PER_DAY = 86400;

[[noreturn]] void out_of_range() { throw std::out_of_range("argument out of range"); }
[[noreturn]] void time_out_of_range() { throw std::out_of_range("time out of range"); }

// Rounds the quotient toward negative infinity rather than zero, so instants before 1970 fall in
// the earlier second or day: floor_div(-1, 1000000000) is -1, where plain division gives 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// For a positive b the result lies in [0, b): floor_mod(-1, 7) is 6.
std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
std::int64_t days_from_civil(std::int64_t y, int m, int d)
{
    // Years are counted from March, so the leap day falls at the end of the shifted year; January
    // and February belong to the year before.
    y -= m <= 2;
    // era is a 400-year block of 146097 days; yoe is the year within it, 0 to 399, also for
    // negative years.
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t yoe = y - era * 400;
    // Day of the shifted year with March 1 as 0; the 153/5 term yields month lengths 31, 30, 31,
    // 30, 31 repeating. Example: May 1 gives (153*2+2)/5 = 61, the days of March and April.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // Adds a leap day every fourth year, except for century years not divisible by 400.
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Example: 1970-01-01 gives era 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t year;
    int month;
    int day;
};

Civil civil_from_days(std::int64_t z)
{
    // Moves day 0 to the March-based epoch used by days_from_civil, so the same era and
    // shifted-year logic applies in reverse.
    z += 719468;
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // Subtracts the leap days before dividing by 365, so the fourth, hundredth and last day of the
    // four-hundredth year of an era do not push the year up early.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp is the month counted from March (0) to February (11), the inverse of the 153/5 formula.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // A month of 1 or 2 belongs to the next calendar year, because its shifted year began the
    // March before.
    return {yoe + era * 400 + (m <= 2), m, d};
}


// Seconds east of UTC and the DST flag that the local zone reports at one instant.
struct LocalInfo {
    int offset;
    bool dst;
};

std::tm local_tm(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // The round trip through time_t catches seconds that do not fit it; both this and a failed
    // localtime_r throw "time out of range".
    if (static_cast<std::int64_t>(t) != seconds || !localtime_r(&t, &tm))
        time_out_of_range();
    return tm;
}

LocalInfo local_info(std::int64_t seconds)
{
    const std::tm tm = local_tm(seconds);
    // tm_gmtoff gives seconds east of UTC, and a negative tm_isdst (unknown) counts as not DST.
    return {static_cast<int>(tm.tm_gmtoff), tm.tm_isdst > 0};
}

// The instant at which the local wall clock shows `wall` (seconds since 1970 as if the
// wall clock were UTC). A skipped wall time is read with the offset before the change, so
// it lands after the gap, moved forward by the gap's length; a repeated wall time takes
// the earlier of its two instants.
std::int64_t resolve_local(std::int64_t wall)
{
    // The offsets a day before and a day after the wall time are the two offsets in play around
    // any change close to it.
    const int before = local_info(wall - SECONDS_PER_DAY).offset;
    const int after = local_info(wall + SECONDS_PER_DAY).offset;
    std::optional<std::int64_t> best;
    for (int offset : {before, after}) {
        const std::int64_t candidate = wall - offset;
        // A candidate counts only if the zone really shows that offset at that instant. In a
        // repeated hour both candidates pass and the smaller instant wins.
        if (local_info(candidate).offset == offset && (!best || candidate < *best))
            best = candidate;
    }
    // In a skipped gap neither candidate passes. Example: the offset goes from +3600 to +7200 at
    // 02:00 and the wall is 02:30. Subtracting 7200 gives 00:30 UTC, where the offset is still
    // 3600, and subtracting 3600 gives 01:30 UTC, where it is 7200. The fallback, 01:30 UTC, reads
    // as 03:30 local.
    return best ? *best : wall - before;
}

std::int64_t to_nanoseconds(std::int64_t seconds, std::int64_t nanosecond)
{
    std::int64_t ns;
    // The builtins catch int64 overflow in seconds times 10^9 plus the nanosecond, which limits
    // instants to about ±292 years around 1970.
    if (__builtin_mul_overflow(seconds, NS, &ns) || __builtin_add_overflow(ns, nanosecond, &ns))
        time_out_of_range();
    return ns;
}

std::int64_t round_seconds_to_ns(double seconds)
{
    // This rejects NaN, infinities and magnitudes above 9.2e9 seconds; the int64 nanosecond range
    // ends near 9.22e9 seconds.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.2e9)
        time_out_of_range();
    const double whole = std::floor(seconds);
    // The split at the floor keeps the fraction in [0, 1) even for negative inputs. Example: -1.25
    // gives whole -2 and fraction 750000000.
    std::int64_t fraction = std::llround((seconds - whole) * 1e9);
    std::int64_t s = static_cast<std::int64_t>(whole);
    // Rounding a fraction just below 1 can give a full 10^9, which is carried into the seconds.
    if (fraction >= NS) {
        fraction -= NS;
        ++s;
    }
    return to_nanoseconds(s, fraction);
}

std::mutex clock_mutex;
// The hook is shared, so that now() can copy it under the lock and still call it after set_clock
// has replaced it.
std::shared_ptr<const Time::Clock>& clock_hook()
{
    static std::shared_ptr<const Time::Clock> hook;
    return hook;
}

// Indexed by month - 1.
const char* const MONTH_NAMES[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Indexed by wday, Sunday first.
const char* const DAY_NAMES[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

} // namespace

// Calendar fields read in the time's own offset; fields() builds them afresh on each call.
struct Time::Fields {
    std::int64_t year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    int nanosecond;
    int wday;
    int yday;
};

void Time::set_clock(Clock clock)
{
    // An empty function stores null, which sends now() back to the system clock.
    auto hook = clock ? std::make_shared<const Clock>(std::move(clock)) : nullptr;
    std::lock_guard lock(clock_mutex);
    clock_hook() = std::move(hook);
}

Time Time::now()
{
    std::shared_ptr<const Clock> hook;
    {
        std::lock_guard lock(clock_mutex);
        hook = clock_hook();
    }
    // The hook runs outside the lock, so that it may itself read or replace the clock.
    const std::int64_t ns = hook ? (*hook)()
                                 : std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count();
    return from_nanoseconds(ns, Kind::Local);
}

Time Time::at(double seconds)
{
    // A double near today's instants resolves about a quarter of a microsecond, so the
    // stored form is read to the nearest microsecond: a stamp written with milliseconds
    // or microseconds reads back exactly.
    const std::int64_t ns = round_seconds_to_ns(seconds);
    // Rounds half up to a multiple of 1000 ns; floor_div keeps negative values right. Example:
    // 1234567 ns gives floor_div(1235067, 1000) * 1000 = 1235000.
    const std::int64_t rounded = floor_div(ns + 500, 1000) * 1000;
    return from_nanoseconds(rounded, Kind::Local);
}

Time Time::from_nanoseconds(std::int64_t nanoseconds, Kind kind, int utc_offset)
{
    // Only Local asks the C library, for the offset and DST flag. Utc stores offset 0, and Offset
    // stores the given offset after its range check.
    switch (kind) {
    case Kind::Utc:
        return Time(nanoseconds, Kind::Utc, 0, false);
    case Kind::Offset:
        // Offsets must lie strictly within one day; ±86400 itself is rejected.
        if (utc_offset <= -SECONDS_PER_DAY || utc_offset >= SECONDS_PER_DAY)
            out_of_range();
        return Time(nanoseconds, Kind::Offset, utc_offset, false);
    case Kind::Local:
        break;
    }
    // floor_div makes a pre-1970 instant with a fraction use the second that contains it.
    const LocalInfo info = local_info(floor_div(nanoseconds, NS));
    return Time(nanoseconds, Kind::Local, info.offset, info.dst);
}

Time Time::make(Kind kind, int offset, int year, int month, int day, int hour, int minute, int second,
                std::int64_t nanosecond)
{
    // Day 31 is accepted for every month; the day arithmetic below then carries, so April 31
    // becomes May 1.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 24 || minute < 0 || minute > 59
        || second < 0 || second > 60 || nanosecond < 0 || nanosecond >= NS)
        out_of_range();
    // Hour 24 is allowed only as 24:00:00.000000000, which the day arithmetic turns into midnight
    // of the next day.
    if (hour == 24 && (minute != 0 || second != 0 || nanosecond != 0))
        out_of_range();
    // Adding day - 1 to the first of the month, rather than passing day, lets days past the
    // month's end carry by plain addition.
    const std::int64_t days = days_from_civil(year, month, 1) + (day - 1);
    // Seconds as if the wall clock were UTC; second 60 carries into the next minute here.
    const std::int64_t wall = days * SECONDS_PER_DAY + hour * 3600 + minute * 60 + second;
    std::int64_t seconds = wall;
    if (kind == Kind::Offset) {
        // The wall time minus seconds east of UTC is the UTC instant.
        seconds = wall - offset;
    } else if (kind == Kind::Local) {
        to_nanoseconds(wall, 0); // Rejects walls far outside the range before asking libc.
        seconds = resolve_local(wall);
    }
    // For Local, from_nanoseconds looks the offset up again, so the resolved instant's actual
    // offset and DST flag are stored.
    return from_nanoseconds(to_nanoseconds(seconds, nanosecond), kind, offset);
}

Time Time::utc(int year, int month, int day, int hour, int minute, int second, std::int64_t nanosecond)
{
    return make(Kind::Utc, 0, year, month, day, hour, minute, second, nanosecond);
}

Time Time::local(int year, int month, int day, int hour, int minute, int second, std::int64_t nanosecond)
{
    return make(Kind::Local, 0, year, month, day, hour, minute, second, nanosecond);
}

Time Time::with_offset(int utc_offset, int year, int month, int day, int hour, int minute, int second,
                       std::int64_t nanosecond)
{
    // Checked here as well as in from_nanoseconds, so that an offset out of range throws before
    // the fields are converted.
    if (utc_offset <= -SECONDS_PER_DAY || utc_offset >= SECONDS_PER_DAY)
        out_of_range();
    return make(Kind::Offset, utc_offset, year, month, day, hour, minute, second, nanosecond);
}

std::int64_t Time::to_i() const { return floor_div(ns_, NS); }

double Time::to_f() const
{
    // Whole seconds and a non-negative fraction are summed, so negative instants keep their
    // sub-second part: -1 ns gives -1 + 0.999999999.
    return static_cast<double>(floor_div(ns_, NS)) + static_cast<double>(floor_mod(ns_, NS)) / 1e9;
}

Time::Fields Time::fields() const
{
    // Wall seconds in the time's own offset; every calendar field derives from this number.
    const std::int64_t wall = floor_div(ns_, NS) + offset_;
    const std::int64_t days = floor_div(wall, SECONDS_PER_DAY);
    // in_day lies in [0, 86400) because days is floored.
    const std::int64_t in_day = wall - days * SECONDS_PER_DAY;
    const Civil c = civil_from_days(days);
    Fields f{};
    f.year = c.year;
    f.month = c.month;
    f.day = c.day;
    f.hour = static_cast<int>(in_day / 3600);
    f.minute = static_cast<int>(in_day / 60 % 60);
    f.second = static_cast<int>(in_day % 60);
    f.nanosecond = static_cast<int>(floor_mod(ns_, NS));
    // Day 0, 1970-01-01, was a Thursday, so adding 4 and reducing mod 7 gives 0 for Sunday.
    f.wday = static_cast<int>(floor_mod(days + 4, 7));
    // One-based: January 1 gives 1.
    f.yday = static_cast<int>(days - days_from_civil(c.year, 1, 1) + 1);
    return f;
}

int Time::year() const { return static_cast<int>(fields().year); }
int Time::month() const { return fields().month; }
int Time::day() const { return fields().day; }
int Time::hour() const { return fields().hour; }
int Time::min() const { return fields().minute; }
int Time::sec() const { return fields().second; }
// Truncates the nanoseconds to whole microseconds rather than rounding.
int Time::usec() const { return static_cast<int>(floor_mod(ns_, NS) / 1000); }
int Time::nsec() const { return static_cast<int>(floor_mod(ns_, NS)); }
int Time::wday() const { return fields().wday; }
int Time::yday() const { return fields().yday; }

std::optional<std::string> Time::zone() const
{
    switch (kind_) {
    case Kind::Utc:
        return std::string("UTC");
    case Kind::Offset:
        return std::nullopt;
    case Kind::Local:
        break;
    }
    // Asks the C library for the abbreviation in force at this instant's whole second; an absent
    // tm_zone yields an empty string.
    const std::tm tm = local_tm(to_i());
    return std::string(tm.tm_zone ? tm.tm_zone : "");
}

// These conversions keep ns_ unchanged and only choose a new offset; getlocal's range check
// happens in from_nanoseconds.
Time Time::utc() const { return from_nanoseconds(ns_, Kind::Utc); }
Time Time::localtime() const { return from_nanoseconds(ns_, Kind::Local); }
Time Time::getlocal(int utc_offset) const { return from_nanoseconds(ns_, Kind::Offset, utc_offset); }

Time Time::plus_nanoseconds(std::int64_t nanoseconds) const
{
    std::int64_t ns;
    if (__builtin_add_overflow(ns_, nanoseconds, &ns))
        time_out_of_range();
    // For Local, from_nanoseconds takes the offset in force at the new instant, while Offset keeps
    // offset_.
    return from_nanoseconds(ns, kind_, offset_);
}

Time Time::plus_seconds(double seconds) const { return plus_nanoseconds(round_seconds_to_ns(seconds)); }

double Time::operator-(const Time& other) const
{
    // Whole seconds and the rest apart, so that large differences keep their fraction.
    const std::int64_t whole = floor_div(ns_, NS) - floor_div(other.ns_, NS);
    // The fraction lies strictly between -10^9 and 10^9. Example: 1.5 s minus 0.75 s gives whole 1
    // and fraction -250000000, so 0.75.
    const std::int64_t fraction = floor_mod(ns_, NS) - floor_mod(other.ns_, NS);
    return static_cast<double>(whole) + static_cast<double>(fraction) / 1e9;
}

namespace {

struct Directive {
    char pad = 0; // 0: the directive's default, '-': none, '_' or '0'
    // Set by '^'.
    bool upper = false;
    // Set by '#'.
    bool swap = false;
    // The number of ':' before the conversion; only %z uses it.
    int colons = 0;
    // -1 when no width is given, so the directive's default applies.
    int width = -1;
};

// Pads on the left, and only when a positive width exceeds the text. '-' turns padding off, '_'
// uses blanks and '0' zeros; longer text is never cut.
void append_padded(std::string& out, const std::string& text, const Directive& d, char default_pad)
{
    const int width = d.width;
    if (width > 0 && d.pad != '-' && static_cast<int>(text.size()) < width) {
        const char pad = d.pad == '_' ? ' ' : d.pad == '0' ? '0' : default_pad;
        out.append(static_cast<std::size_t>(width) - text.size(), pad);
    }
    out += text;
}

void append_number(std::string& out, std::int64_t value, const Directive& d, int default_width, char default_pad)
{
    const bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    // With no width given, the directive's default applies, such as 4 for %Y.
    int width = d.width >= 0 ? d.width : default_width;
    // The sign counts toward the width, so the digits get one place less.
    if (negative)
        --width;
    // A pad of 0 (the '-' flag) means no padding at all.
    const char pad = d.pad == '-' ? 0 : d.pad == '_' ? ' ' : d.pad == '0' ? '0' : default_pad;
    std::string padding;
    if (pad && static_cast<int>(digits.size()) < width)
        padding.assign(static_cast<std::size_t>(width) - digits.size(), pad);
    // Blanks go before the sign and zeros after it: -5 at width 3 gives " -5" with '_' and "-05"
    // with '0'.
    if (pad == ' ')
        out += padding + (negative ? "-" : "") + digits;
    else
        out += (negative ? "-" : "") + padding + digits;
}

// '^' upper-cases. '#' upper-cases too, except for text passed with swap_lowers (%Z, %p), which it
// lower-cases. Padding defaults to blanks.
void append_text(std::string& out, std::string text, const Directive& d, bool swap_lowers = false)
{
    if (d.upper || (d.swap && !swap_lowers)) {
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    } else if (d.swap && swap_lowers) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
    }
    append_padded(out, text, d, ' ');
}

// Zero-pads the nanosecond to nine digits, then cuts it to the requested count or appends zeros
// past nine: 123456789 gives 123 with %3N and 123456789000 with %12N.
void append_fraction(std::string& out, int nanosecond, const Directive& d, int default_digits)
{
    const int digits = d.width > 0 ? d.width : default_digits;
    std::string nine = std::to_string(nanosecond);
    nine.insert(0, 9 - nine.size(), '0');
    if (digits <= 9)
        out += nine.substr(0, static_cast<std::size_t>(digits));
    else
        out += nine + std::string(static_cast<std::size_t>(digits - 9), '0');
}

void append_offset(std::string& out, int offset, const Directive& d)
{
    const char sign = offset < 0 ? '-' : '+';
    const int magnitude = offset < 0 ? -offset : offset;
    const int hours = magnitude / 3600;
    const int minutes = magnitude / 60 % 60;
    const int seconds = magnitude % 60;
    auto two = [](int v) {
        std::string s = std::to_string(v);
        return v < 10 ? "0" + s : s;
    };
    std::string body;
    // With three or more colons, only the parts needed are shown: 19800 gives +05:30 and 32400
    // gives +09.
    switch (d.colons) {
    case 0:
        body = two(hours) + two(minutes);
        break;
    case 1:
        body = two(hours) + ":" + two(minutes);
        break;
    case 2:
        body = two(hours) + ":" + two(minutes) + ":" + two(seconds);
        break;
    default:
        body = two(hours);
        if (minutes || seconds)
            body += ":" + two(minutes);
        if (seconds)
            body += ":" + two(seconds);
        break;
    }
    std::string text = std::string(1, sign) + body;
    // The width counts the sign. '_' puts blanks before the sign; otherwise zeros go between the
    // sign and the digits, so +0100 with %8z gives +0000100.
    if (d.width > static_cast<int>(text.size()) && d.pad != '-') {
        const bool blanks = d.pad == '_';
        const std::string fill(static_cast<std::size_t>(d.width) - text.size(), blanks ? ' ' : '0');
        text = blanks ? fill + text : std::string(1, sign) + fill + body;
    }
    out += text;
}

int iso_weeks_in_year(std::int64_t y)
{
    // p(y) is the weekday (0 Sunday) of December 31 of year y. Example: 2020 gives 2020+505-20+5 =
    // 2510, and 2510 mod 7 is 4, a Thursday.
    auto p = [](std::int64_t v) { return floor_mod(v + floor_div(v, 4) - floor_div(v, 100) + floor_div(v, 400), 7); };
    // A year has 53 ISO weeks when it ends on a Thursday or when the year before ends on a
    // Wednesday, so that it begins on a Thursday.
    return (p(y) == 4 || p(y - 1) == 3) ? 53 : 52;
}

// ISO 8601 week-based year and week number of a date given by year, day of year (1-366)
// and weekday (0 Sunday).
std::pair<std::int64_t, int> iso_week(std::int64_t year, int yday, int wday)
{
    // ISO weeks begin on Monday, so Sunday counts as day 7.
    const int iso_wday = wday == 0 ? 7 : wday;
    // Example: 2021-01-01 is a Friday (5) with yday 1, so (1 - 5 + 10) / 7 = 0, and the date
    // belongs to the last week of 2020, which has 53.
    const int week = (yday - iso_wday + 10) / 7;
    if (week < 1)
        return {year - 1, iso_weeks_in_year(year - 1)};
    // A late-December date past the year's last ISO week belongs to week 1 of the next year.
    if (week > iso_weeks_in_year(year))
        return {year + 1, 1};
    return {year, week};
}

} // namespace

std::string Time::strftime(std::string_view format) const
{
    const Fields f = fields();
    std::string out;
    out.reserve(format.size() + 16);
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A '%' at the very end of the format is copied as it stands.
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const std::size_t start = i;
        Directive d;
        std::size_t j = i + 1;
        // Flags may come in any order; the last padding flag wins.
        for (; j < format.size(); ++j) {
            const char flag = format[j];
            if (flag == '-' || flag == '_' || flag == '0')
                d.pad = flag;
            else if (flag == '^')
                d.upper = true;
            else if (flag == '#')
                d.swap = true;
            else
                break;
        }
        // A width must begin with 1 to 9, because a '0' right after the flags was already taken as
        // the zero flag; it is capped at 1024.
        if (j < format.size() && format[j] >= '1' && format[j] <= '9') {
            d.width = 0;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
                d.width = d.width * 10 + (format[j] - '0');
                if (d.width > 1024)
                    d.width = 1024;
                ++j;
            }
        }
        while (j < format.size() && format[j] == ':') {
            ++d.colons;
            ++j;
        }
        // The E and O modifiers are accepted and have no effect.
        if (j < format.size() && (format[j] == 'E' || format[j] == 'O'))
            ++j;
        // A directive cut off by the end of the format is copied as written.
        if (j >= format.size()) {
            out.append(format.substr(start));
            break;
        }
        const char conv = format[j];
        i = j;
        // Colons before anything but z make the whole directive literal, so %:H stays %:H.
        if (d.colons && conv != 'z') {
            out.append(format.substr(start, j - start + 1));
            continue;
        }
        // Hours 0 and 12 both read as 12.
        const int hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
        switch (conv) {
        case 'Y':
            append_number(out, f.year, d, 4, '0');
            break;
        case 'C':
            append_number(out, floor_div(f.year, 100), d, 2, '0');
            break;
        case 'y':
            // floor_mod keeps %y within 0 to 99 for negative years.
            append_number(out, floor_mod(f.year, 100), d, 2, '0');
            break;
        case 'm':
            append_number(out, f.month, d, 2, '0');
            break;
        case 'd':
            append_number(out, f.day, d, 2, '0');
            break;
        case 'e':
            append_number(out, f.day, d, 2, ' ');
            break;
        case 'j':
            append_number(out, f.yday, d, 3, '0');
            break;
        case 'H':
            append_number(out, f.hour, d, 2, '0');
            break;
        case 'k':
            append_number(out, f.hour, d, 2, ' ');
            break;
        case 'I':
            append_number(out, hour12, d, 2, '0');
            break;
        case 'l':
            append_number(out, hour12, d, 2, ' ');
            break;
        case 'M':
            append_number(out, f.minute, d, 2, '0');
            break;
        case 'S':
            append_number(out, f.second, d, 2, '0');
            break;
        case 'L':
            append_fraction(out, f.nanosecond, d, 3);
            break;
        case 'N':
            append_fraction(out, f.nanosecond, d, 9);
            break;
        case 'z':
            append_offset(out, offset_, d);
            break;
        case 'Z':
            // A fixed offset has no zone name, so %Z prints an empty string, padded if a width is
            // given.
            append_text(out, zone().value_or(""), d, true);
            break;
        case 'A':
            append_text(out, DAY_NAMES[f.wday], d);
            break;
        case 'a':
            // The abbreviation is the first three letters of the name.
            append_text(out, std::string(DAY_NAMES[f.wday], 3), d);
            break;
        case 'B':
            append_text(out, MONTH_NAMES[f.month - 1], d);
            break;
        case 'b':
        case 'h':
            append_text(out, std::string(MONTH_NAMES[f.month - 1], 3), d);
            break;
        case 'p':
            // swap_lowers makes '#' turn AM into am.
            append_text(out, f.hour < 12 ? "AM" : "PM", d, true);
            break;
        case 'P':
            append_text(out, f.hour < 12 ? "am" : "pm", d);
            break;
        case 'u':
            // Monday 1 to Sunday 7.
            append_number(out, f.wday == 0 ? 7 : f.wday, d, 1, '0');
            break;
        case 'w':
            append_number(out, f.wday, d, 1, '0');
            break;
        case 'U':
            // Weeks begin on Sunday, and days before the first Sunday are week 0. Example: January
            // 1 on a Friday (wday 5) gives (0 + 7 - 5) / 7 = 0.
            append_number(out, (f.yday - 1 + 7 - f.wday) / 7, d, 2, '0');
            break;
        case 'W':
            // The same count with Monday first: (wday + 6) % 7 is 0 on a Monday.
            append_number(out, (f.yday - 1 + 7 - (f.wday + 6) % 7) / 7, d, 2, '0');
            break;
        case 'G':
            append_number(out, iso_week(f.year, f.yday, f.wday).first, d, 4, '0');
            break;
        case 'g':
            append_number(out, floor_mod(iso_week(f.year, f.yday, f.wday).first, 100), d, 2, '0');
            break;
        case 'V':
            append_number(out, iso_week(f.year, f.yday, f.wday).second, d, 2, '0');
            break;
        case 's':
            // A default width of 1 means no padding unless a width is given.
            append_number(out, to_i(), d, 1, '0');
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '%':
            out += '%';
            break;
        case 'c':
            // Composite directives expand by recursion, and only width, padding and case flags
            // apply to the whole result.
            append_text(out, strftime("%a %b %e %H:%M:%S %Y"), d);
            break;
        case 'D':
        case 'x':
            append_text(out, strftime("%m/%d/%y"), d);
            break;
        case 'F':
            append_text(out, strftime("%Y-%m-%d"), d);
            break;
        case 'T':
        case 'X':
            append_text(out, strftime("%H:%M:%S"), d);
            break;
        case 'R':
            append_text(out, strftime("%H:%M"), d);
            break;
        case 'r':
            append_text(out, strftime("%I:%M:%S %p"), d);
            break;
        case 'v':
            // Example: January 3, 2021 gives " 3-JAN-2021", with the day padded by a blank and the
            // month upper-cased.
            append_text(out, strftime("%e-%^b-%4Y"), d);
            break;
        case '+':
            append_text(out, strftime("%a %b %e %H:%M:%S %Z %Y"), d);
            break;
        default:
            // An unknown conversion is copied with its flags, width and modifiers.
            out.append(format.substr(start, j - start + 1));
            break;
        }
    }
    return out;
}

} // namespace qw::runtime
