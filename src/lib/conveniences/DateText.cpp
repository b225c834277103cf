/*
 * Turns dates into text and text back into dates through named formats, locale templates and
 * styles, and builds dates from calendar components. A named format is looked up in the table from
 * garnish_formats and joined into one en_US pattern by named_formatter. That formatter is cached
 * per thread under its name and zone, so string_with_format and date_with_format share it for the
 * same name and zone. Template and style texts build a new formatter on each call. from_components
 * fills a component record in the given order and lets the local Gregorian calendar form the date.
 */
#include "lib/conveniences/DateText.h"

#include "platform/dates/Calendar.h"
#include "platform/dates/DateComponents.h"
#include "runtime/NoMethodError.h"
#include "runtime/RangeError.h"
#include "runtime/RuntimeError.h"

namespace qw::conveniences {

using platform::DateFormatter;
using platform::Locale;
using platform::TimeZone;
using runtime::Symbol;
using runtime::Time;

namespace {

TimeZone zone_of(const DateTextOptions& options)
{
    // An explicit zone wins; otherwise the local zone is used, and named_formatter makes that zone
    // part of its cache key.
    return options.timezone ? *options.timezone : TimeZone::local();
}

const std::vector<DateFormatPart>& named_format(Symbol format)
{
    // A linear search over the table; the first entry with an equal symbol is used.
    for (const auto& [name, parts] : garnish_formats())
        if (name == format)
            return parts;
    // For example, :foo raises "No format found for :foo".
    throw runtime::RuntimeError("No format found for :" + format.name());
}

// A text part as a quoted literal of a date pattern.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    // Date patterns read '' inside quotes as one quote, so each single quote is doubled: "it's"
    // becomes "'it''s'".
    for (char c : text) {
        if (c == '\'')
            out += "''";
        else
            out += c;
    }
    return out + "'";
}

// One formatter for a whole named format: each field part's en_US pattern, with the text
// parts quoted between them, writes the same text as the parts formatted one by one.
// Formatters are kept per thread, as ICU's formatters may be used by one thread at a time.
const DateFormatter& named_formatter(Symbol format, const TimeZone& zone)
{
    struct Entry {
        Symbol format;
        TimeZone zone;
        DateFormatter formatter;
    };
    // Entries are keyed by format and zone together, so the same name in two zones gives two
    // formatters.
    thread_local std::vector<Entry> cache;
    for (const Entry& e : cache)
        if (e.format == format && e.zone == zone)
            return e.formatter;

    const auto& parts = named_format(format);
    Locale en_us = Locale::en_us();
    std::string pattern;
    // For :ymd the pattern is the en_US pattern for "yyyy", then '-', then the one for "MM", then
    // '-', then the one for "dd".
    for (const DateFormatPart& part : parts) {
        if (const auto* field = std::get_if<Symbol>(&part))
            pattern += DateFormatter::pattern_for_template(field->name(), en_us);
        else
            pattern += quoted(std::get<std::string>(part));
    }
    // The cache holds at most eight entries; a ninth distinct format and zone pair evicts the
    // entry that was added first.
    constexpr std::size_t kept = 8;
    if (cache.size() == kept)
        cache.erase(cache.begin());
    cache.push_back({format, zone, DateFormatter::with_pattern(pattern, en_us, zone)});
    return cache.back().formatter;
}

} // namespace

const std::vector<std::pair<Symbol, std::vector<DateFormatPart>>>& garnish_formats()
{
    static const std::vector<std::pair<Symbol, std::vector<DateFormatPart>>> formats = {
        {Symbol("iso8601"),
         {Symbol("yyyy"), std::string("-"), Symbol("MM"), std::string("-"), Symbol("dd"), std::string(" "),
          Symbol("HH:mm:ss.SSS")}},
        {Symbol("ymd"), {Symbol("yyyy"), std::string("-"), Symbol("MM"), std::string("-"), Symbol("dd")}},
        {Symbol("hms"), {Symbol("HH:mm:ss.SSS")}},
    };
    return formats;
}

std::string string_with_format(const Time& date, Symbol format, const DateTextOptions& options)
{
    // Named formats ignore the options' locale and always write en_US.
    return named_formatter(format, zone_of(options)).format(date);
}

std::string string_with_format(const Time& date, std::string_view template_text, const DateTextOptions& options)
{
    Locale locale = options.locale ? *options.locale : Locale::current();
    // A new formatter is built on each call, in the options' locale (default: current) and zone.
    return DateFormatter::with_template(template_text, locale, zone_of(options)).format(date);
}

std::string string_with_style(const Time& date, DateFormatter::Style date_style, DateFormatter::Style time_style)
{
    return DateFormatter::with_style(date_style, time_style).format(date);
}

std::optional<Time> date_with_format(std::string_view text, Symbol format, const DateTextOptions& options)
{
    // Uses the same cached formatter as the writer, so it reads back what string_with_format
    // writes for that name and zone.
    return named_formatter(format, zone_of(options)).parse(text);
}

std::optional<Time> from_components(const std::vector<std::pair<std::string, std::int64_t>>& components)
{
    platform::DateComponents record;
    for (const auto& [name, value] : components) {
        // set succeeds when the name is a component and the value fits it; the next pair is then
        // applied on top.
        if (record.set(name, value))
            continue;
        // A fresh record tries the value 0 to tell the two failures apart. ("mnth", 1) fails even
        // with 0 and raises NoMethodError for the symbol :mnth=. A huge value for "month" passes
        // with 0 and raises RangeError.
        platform::DateComponents probe;
        if (!probe.set(name, 0))
            throw runtime::NoMethodError("undefined method `" + name + "=' for DateComponents",
                                         runtime::Value(Symbol(name + "=")));
        throw runtime::RangeError("integer " + std::to_string(value) + " too big for the date component " + name);
    }
    // The record is read by a calendar in the local zone and current locale; an empty list yields
    // the calendar's default date.
    return platform::Calendar(TimeZone::local(), Locale::current()).date_from(record);
}

} // namespace qw::conveniences
