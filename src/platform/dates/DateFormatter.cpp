#include "platform/dates/DateFormatter.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <string_view>

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>

#include "platform/dates/Calendar.h"
#include "platform/dates/IcuTime.h"

namespace qw::platform {

namespace {

icu::DateFormat::EStyle icu_style(DateFormatter::Style style)
{
    switch (style) {
    case DateFormatter::Style::None:
        return icu::DateFormat::kNone;
    case DateFormatter::Style::Short:
        return icu::DateFormat::kShort;
    case DateFormatter::Style::Medium:
        return icu::DateFormat::kMedium;
    case DateFormatter::Style::Long:
        return icu::DateFormat::kLong;
    case DateFormatter::Style::Full:
        return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

// The formatter's calendar: Gregorian, in the zone, with our wall-time rule.
void prepare(icu::SimpleDateFormat& format, const Locale& locale, const TimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone.icu(), locale.icu(), status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("calendar unavailable: ") + u_errorName(status));
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
    format.adoptCalendar(calendar.release());
    format.setLenient(false);
    // Strict as well about literals: ICU otherwise accepts a text that stops before a
    // literal of the pattern (a stamp without its trailing 'Z') or matches one in part.
    status = U_ZERO_ERROR;
    format.setBooleanAttribute(UDAT_PARSE_PARTIAL_LITERAL_MATCH, false, status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("date parsing options unavailable: ") + u_errorName(status));
}

// ICU accepts any pattern and silently stops formatting at a letter that names no field;
// such a pattern, or one with an open quote, is a mistake of the caller.
bool valid_pattern(std::string_view pattern)
{
    constexpr std::string_view fields = "GyMdkHmsSEDFwWahKzYeugAZvcLQqVUOXxrbB";
    bool quoted = false;
    for (const char c : pattern) {
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && fields.find(c) == std::string_view::npos)
            return false;
    }
    return !quoted;
}

bool names_zone(const icu::UnicodeString& pattern)
{
    bool quoted = false;
    for (int32_t i = 0; i < pattern.length(); ++i) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && std::u16string_view(u"zZxXOvV").find(c) != std::u16string_view::npos)
            return true;
    }
    return false;
}

// The literal text that ends a pattern, after its last field ("'Z'" gives "Z"). ICU
// accepts a text that stops before this literal, even when strict.
icu::UnicodeString trailing_literal(const icu::UnicodeString& pattern)
{
    icu::UnicodeString literal;
    bool quoted = false;
    for (int32_t i = 0; i < pattern.length(); ++i) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'') {
            // Two quotes stand for one, inside or outside a quoted text.
            if (i + 1 < pattern.length() && pattern.charAt(i + 1) == u'\'') {
                literal.append(c);
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
            literal.remove();
        } else {
            literal.append(c);
        }
    }
    return literal;
}

std::optional<UDate> parse_whole(const icu::SimpleDateFormat& format, const icu::UnicodeString& input)
{
    icu::UnicodeString pattern;
    format.toPattern(pattern);
    if (!input.endsWith(trailing_literal(pattern)))
        return std::nullopt;
    icu::ParsePosition position(0);
    const UDate date = format.parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    if (!(date > -9.2e12 && date < 9.2e12))
        return std::nullopt;
    return date;
}

runtime::Time to_time(UDate date)
{
    return runtime::Time::from_nanoseconds(detail::udate_to_nanoseconds(date), runtime::Time::Kind::Local);
}

} // namespace

DateFormatter::DateFormatter(std::unique_ptr<icu::SimpleDateFormat> format, Locale locale, TimeZone zone)
    : format_(std::move(format)), locale_(std::move(locale)), zone_(std::move(zone))
{
    prepare(*format_, locale_, zone_);
}

DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;
DateFormatter::~DateFormatter() = default;

DateFormatter DateFormatter::with_pattern(std::string_view pattern, const Locale& locale, const TimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(detail::to_unicode(pattern), locale.icu(), status);
    if (U_FAILURE(status) || !valid_pattern(pattern))
        throw std::invalid_argument("invalid date pattern \"" + std::string(pattern) + "\": " + u_errorName(status));
    return DateFormatter(std::move(format), locale, zone);
}

std::string DateFormatter::pattern_for_template(std::string_view skeleton, const Locale& locale)
{
    // Making a pattern generator costs about a quarter of a millisecond and the day model
    // asks for the same few templates all day, so the patterns found are kept.
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, std::string> found;
    std::pair<std::string, std::string> key(locale.identifier(), skeleton);
    {
        std::lock_guard lock(mutex);
        if (auto it = found.find(key); it != found.end())
            return it->second;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale.icu(), status));
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("date patterns unavailable: ") + u_errorName(status));
    const icu::UnicodeString pattern = generator->getBestPattern(detail::to_unicode(skeleton), status);
    if (U_FAILURE(status))
        throw std::invalid_argument("invalid date template \"" + std::string(skeleton) + "\": " + u_errorName(status));
    std::string result = detail::to_utf8(pattern);
    std::lock_guard lock(mutex);
    if (found.size() >= 512)
        found.clear();
    found.emplace(std::move(key), result);
    return result;
}

DateFormatter DateFormatter::with_template(std::string_view skeleton, const Locale& locale, const TimeZone& zone)
{
    return with_pattern(pattern_for_template(skeleton, locale), locale, zone);
}

DateFormatter DateFormatter::with_style(Style date, Style time, const Locale& locale, const TimeZone& zone)
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu_style(date), icu_style(time), locale.icu()));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    if (!simple)
        throw std::runtime_error("date styles unavailable for " + locale.identifier());
    format.release();
    return DateFormatter(std::unique_ptr<icu::SimpleDateFormat>(simple), locale, zone);
}

std::string DateFormatter::pattern() const
{
    icu::UnicodeString pattern;
    format_->toPattern(pattern);
    return detail::to_utf8(pattern);
}

std::string DateFormatter::format(const runtime::Time& time) const
{
    icu::UnicodeString text;
    format_->format(detail::to_udate(time), text);
    return detail::to_utf8(text);
}

std::optional<runtime::Time> DateFormatter::parse(std::string_view text) const
{
    const icu::UnicodeString input = detail::to_unicode(text);
    // ICU skips leading white space even when strict; a strict match does not.
    icu::UnicodeString pattern;
    format_->toPattern(pattern);
    if (!input.isEmpty() && u_isUWhiteSpace(input.char32At(0))
        && (pattern.isEmpty() || pattern.char32At(0) != input.char32At(0)))
        return std::nullopt;
    if (auto date = parse_whole(*format_, input))
        return to_time(*date);
    // A strict ICU calendar refuses a wall time that a daylight-saving gap skips. When the
    // text names no zone, read it as a wall time in UTC, which has no gaps, and place that
    // wall time into our zone by the calendar's rule.
    if (names_zone(pattern))
        return std::nullopt;
    std::unique_ptr<icu::SimpleDateFormat> wall_format(format_->clone());
    prepare(*wall_format, locale_, TimeZone::utc());
    const auto wall = parse_whole(*wall_format, input);
    if (!wall)
        return std::nullopt;
    const DateComponents c = Calendar(TimeZone::utc(), locale_).components(to_time(*wall));
    DateComponents fields;
    fields.era = c.era;
    fields.year = c.year;
    fields.month = c.month;
    fields.day = c.day;
    fields.hour = c.hour;
    fields.minute = c.minute;
    fields.second = c.second;
    fields.nanosecond = c.nanosecond;
    return Calendar(zone_, locale_).date_from(fields);
}

} // namespace qw::platform
