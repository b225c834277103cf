/*
 * Tests turning times into text and back: named formats, locale-aware templates, styles, parsing
 * with named formats, and building times from components. Options carry an optional locale and
 * time zone, and a zone shifts every field before formatting. Named formats are fixed patterns,
 * while templates and styles follow the locale.
 */
#include <gtest/gtest.h>

#include "lib/conveniences/DateText.h"
#include "runtime/NoMethodError.h"
#include "runtime/RuntimeError.h"

using namespace qw::conveniences;
using qw::platform::DateFormatter;
using qw::platform::Locale;
using qw::platform::TimeZone;
using qw::runtime::Symbol;
using qw::runtime::Time;

TEST(DateText, NamedFormats)
{
    // Nanoseconds are cut to milliseconds, so .123456789 shows as .123.
    Time t = Time::utc(2015, 1, 5, 13, 45, 7, 123'456'789);
    EXPECT_EQ(string_with_format(t, Symbol("ymd")), "2015-01-05");
    EXPECT_EQ(string_with_format(t, Symbol("iso8601")), "2015-01-05 13:45:07.123");
    EXPECT_EQ(string_with_format(t, Symbol("hms")), "13:45:07.123");
    // Every field is zero-padded, and milliseconds always show three digits.
    EXPECT_EQ(string_with_format(Time::utc(2026, 3, 9, 3, 4, 5), Symbol("iso8601")), "2026-03-09 03:04:05.000");
}

TEST(DateText, NamedFormatsIgnoreTheLocale)
{
    Time t = Time::utc(2015, 1, 5, 13, 45, 7, 123'000'000);
    for (const char* id : {"de_DE", "ar_EG", "fa_IR", "ja_JP"}) {
        // The options give a locale and leave the time zone unset.
        DateTextOptions options{Locale::named(id), std::nullopt};
        EXPECT_EQ(string_with_format(t, Symbol("ymd"), options), "2015-01-05") << id;
        EXPECT_EQ(string_with_format(t, Symbol("iso8601"), options), "2015-01-05 13:45:07.123") << id;
    }
}

TEST(DateText, TheTimeZoneOptionMovesEveryField)
{
    Time t = Time::utc(2015, 12, 31, 23, 30);
    // One hour ahead of UTC 23:30 on Dec 31 moves the year, month, day and hour to 2016-01-01
    // 00:30.
    EXPECT_EQ(string_with_format(t, Symbol("iso8601"), {std::nullopt, TimeZone::fixed(3600)}),
              "2016-01-01 00:30:00.000");
    // New York is behind UTC, so the date stays Dec 31.
    EXPECT_EQ(string_with_format(t, Symbol("ymd"), {std::nullopt, TimeZone::named("America/New_York")}),
              "2015-12-31");
    // A template is shifted by the zone too, giving day 1.
    EXPECT_EQ(string_with_format(t, "d", {std::nullopt, TimeZone::fixed(3600)}), "1");
}

TEST(DateText, UnknownNamedFormat)
{
    try {
        string_with_format(Time::utc(2015, 1, 5), Symbol("nope"));
        FAIL() << "no error";
    } catch (const qw::runtime::RuntimeError& e) {
        // The unknown format is named as a symbol in the message.
        EXPECT_STREQ(e.what(), "No format found for :nope");
    }
    // Parsing with an unknown named format raises the same error type.
    EXPECT_THROW(date_with_format("2015-01-05", Symbol("nope")), qw::runtime::RuntimeError);
}

TEST(DateText, TemplatesAreLocalised)
{
    Time t = Time::utc(2015, 1, 5, 13, 45);
    const std::pair<const char*, const char*> cases[] = {
        {"d", "5"}, {"M", "1"}, {"YYYY", "2015"}, {"MMMd", "Jan 5"}, {"yMd", "1/5/2015"},
    };
    for (auto [template_text, text] : cases)
        EXPECT_EQ(string_with_format(t, template_text), text) << template_text;
    // The German locale reorders the same template to day.month.year.
    EXPECT_EQ(string_with_format(t, "yMd", {Locale::named("de_DE"), std::nullopt}), "5.1.2015");
    // Days at the end of December that belong to the first week of the next year.
    EXPECT_EQ(string_with_format(Time::utc(2026, 12, 28, 12), "YYYY"), "2027");
    // Passed as std::string the text is still a template; yyyy is the calendar year, not the week
    // year.
    EXPECT_EQ(string_with_format(Time::utc(2026, 12, 28, 12), std::string("yyyy")), "2026");
}

TEST(DateText, Styles)
{
    Time t = Time::utc(2015, 1, 5, 13, 45);
    EXPECT_EQ(string_with_style(t), "Jan 5, 2015");
    EXPECT_EQ(string_with_style(t, DateFormatter::Style::Short), "1/5/15");
    // With no date part, the short time text starts with 1:45.
    EXPECT_EQ(string_with_style(t, DateFormatter::Style::None, DateFormatter::Style::Short).find("1:45"), 0u);
}

TEST(DateText, ReadsBackWhatItWrote)
{
    Time t = Time::utc(2015, 1, 5, 13, 45, 7, 123'000'000);
    // Milliseconds survive a write and read through iso8601.
    EXPECT_EQ(date_with_format(string_with_format(t, Symbol("iso8601")), Symbol("iso8601")), t);
    EXPECT_EQ(date_with_format("2015-01-05", Symbol("ymd")), Time::utc(2015, 1, 5));
    // Parsing is strict: unpadded fields, trailing space, an impossible date, another order and
    // empty text all answer nothing.
    for (const char* bad : {"2015-1-5", "2015-01-05 ", "2015-02-30", "05.01.2015", ""})
        EXPECT_EQ(date_with_format(bad, Symbol("ymd")), std::nullopt) << bad;
    // An iso8601 stamp without milliseconds does not parse.
    EXPECT_EQ(date_with_format("2015-01-05 13:45:07", Symbol("iso8601")), std::nullopt);
}

TEST(DateText, FromComponents)
{
    EXPECT_EQ(from_components({{"year", 2015}, {"month", 1}, {"day", 5}, {"hour", 23}, {"minute", 30}}),
              Time::utc(2015, 1, 5, 23, 30));
    // Overflowing fields roll over: month 13 becomes Jan 2016, and day 32 of that month becomes
    // Feb 1.
    EXPECT_EQ(from_components({{"year", 2015}, {"month", 13}, {"day", 32}}), Time::utc(2016, 2, 1));
    // Day 0 means the last day of the previous month, Feb 28.
    EXPECT_EQ(from_components({{"year", 2015}, {"month", 3}, {"day", 0}}), Time::utc(2015, 2, 28));
    // No components gives the epoch start in UTC.
    EXPECT_EQ(from_components({}), Time::utc(1970, 1, 1));
    // An unknown component name raises NoMethodError.
    EXPECT_THROW(from_components({{"fortnight", 1}}), qw::runtime::NoMethodError);
}
