#pragma once

#include <unicode/uversion.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dates/Locale.h"
#include "platform/dates/TimeZone.h"
#include "runtime/Time.h"

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace qw::platform {

// Date text over ICU: by a pattern of Unicode date fields ("yyyy-MM-dd' 'HH:mm:ss.SSS"),
// by a template that the locale turns into its own pattern ("d", "MMMd"), or by the
// locale's styles. Parsing is strict: the whole text must match the pattern, and fields
// out of range fail. Wall times parsed into a daylight-saving gap or overlap follow the
// rule of `runtime::Time`.
//
// A formatter keeps ICU state that formatting changes: use one from one thread at a time.
class DateFormatter {
public:
    enum class Style { None, Short, Medium, Long, Full };

    // Throw std::invalid_argument for a pattern or template that ICU rejects.
    static DateFormatter with_pattern(std::string_view pattern, const Locale& locale = Locale::current(),
                                      const TimeZone& zone = TimeZone::local());
    static DateFormatter with_template(std::string_view skeleton, const Locale& locale = Locale::current(),
                                       const TimeZone& zone = TimeZone::local());
    static DateFormatter with_style(Style date, Style time, const Locale& locale = Locale::current(),
                                    const TimeZone& zone = TimeZone::local());

    // The pattern a template or a template localisation gives for a locale.
    static std::string pattern_for_template(std::string_view skeleton, const Locale& locale);

    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;
    ~DateFormatter();

    std::string pattern() const;
    const TimeZone& time_zone() const { return zone_; }
    const Locale& locale() const { return locale_; }

    std::string format(const runtime::Time& time) const;
    // The instant the text names, as a local time; nothing when it does not match.
    std::optional<runtime::Time> parse(std::string_view text) const;

private:
    DateFormatter(std::unique_ptr<icu::SimpleDateFormat> format, Locale locale, TimeZone zone);

    std::unique_ptr<icu::SimpleDateFormat> format_;
    Locale locale_;
    TimeZone zone_;
};

} // namespace qw::platform
