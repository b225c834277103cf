/*
 * Wraps an icu::Locale. It provides the default, en_US and named locales, sets ICU's process-wide
 * default, and reads the first weekday and localised weekday and month names. Each query builds
 * its ICU calendar or symbol table afresh, so nothing is cached between calls.
 */
#include "platform/dates/Locale.h"

#include <memory>
#include <stdexcept>

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>

#include "platform/dates/IcuTime.h"

namespace qw::platform {

namespace {

enum class Symbols { Weekdays, ShortWeekdays, Months };

// A symbol table that ICU cannot load throws std::runtime_error.
std::vector<std::string> symbols(const icu::Locale& locale, Symbols which)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols table(locale, status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("date symbols unavailable: ") + u_errorName(status));
    int32_t count = 0;
    const icu::UnicodeString* names = nullptr;
    switch (which) {
    case Symbols::Weekdays:
        names = table.getWeekdays(count);
        break;
    case Symbols::ShortWeekdays:
        names = table.getShortWeekdays(count);
        break;
    case Symbols::Months:
        names = table.getMonths(count);
        break;
    }
    std::vector<std::string> out;
    // ICU's weekday tables start with an empty entry so that UCAL_SUNDAY (1) indexes Sunday.
    for (int32_t i = which == Symbols::Months ? 0 : 1; i < count; ++i)
        out.push_back(detail::to_utf8(names[i]));
    return out;
}

} // namespace

Locale Locale::current() { return Locale(icu::Locale::getDefault()); }

Locale Locale::en_us() { return Locale(icu::Locale("en_US")); }

// Answers nothing only when ICU marks the locale bogus.
std::optional<Locale> Locale::named(std::string_view identifier)
{
    icu::Locale locale(std::string(identifier).c_str());
    if (locale.isBogus())
        return std::nullopt;
    return Locale(locale);
}

// Changes ICU's default for the whole process, which `current` then returns.
void Locale::set_default(const Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(locale.locale_, status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("cannot set the default locale: ") + u_errorName(status));
}

std::string Locale::identifier() const { return locale_.getName(); }

// Falls back to 1 (Sunday) when no calendar can be made for the locale.
int Locale::first_weekday() const
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(locale_, status));
    if (U_FAILURE(status))
        return 1;
    return calendar->getFirstDayOfWeek(status);
}

std::vector<std::string> Locale::weekday_symbols() const { return symbols(locale_, Symbols::Weekdays); }
std::vector<std::string> Locale::short_weekday_symbols() const { return symbols(locale_, Symbols::ShortWeekdays); }
std::vector<std::string> Locale::month_symbols() const { return symbols(locale_, Symbols::Months); }

} // namespace qw::platform
