#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/locid.h>

namespace qw::platform {

// A locale for calendars and formatters. The process's current locale is ICU's default,
// which the program sets to en_US at start (`set_default`).
class Locale {
public:
    static Locale current();
    static Locale en_us();
    // Nothing for an identifier ICU cannot read.
    static std::optional<Locale> named(std::string_view identifier);
    static void set_default(const Locale& locale);

    std::string identifier() const;
    // The first day of the week, 1 for Sunday to 7 for Saturday.
    int first_weekday() const;
    // Full and abbreviated weekday names, Sunday first, and month names, January first.
    std::vector<std::string> weekday_symbols() const;
    std::vector<std::string> short_weekday_symbols() const;
    std::vector<std::string> month_symbols() const;

    bool operator==(const Locale& other) const { return locale_ == other.locale_; }

    const icu::Locale& icu() const { return locale_; }

private:
    explicit Locale(icu::Locale locale) : locale_(std::move(locale)) {}

    icu::Locale locale_;
};

} // namespace qw::platform
