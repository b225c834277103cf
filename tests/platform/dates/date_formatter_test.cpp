/*
 * Tests DateFormatter built three ways: from a literal pattern, from a skeleton that the locale
 * turns into its own pattern, and from date and time styles. It then tests strict parsing, pattern
 * checks, and the Locale and TimeZone queries beside them. Each formatter comes from a static
 * factory that takes an optional locale and time zone; without them, the current locale and the
 * process zone apply. german() supplies one de_DE locale to every test.
 */
#include "platform/dates/DateFormatter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using qw::platform::DateFormatter;
using qw::platform::Locale;
using qw::platform::TimeZone;
using qw::runtime::Time;

// These tests run under TZ=UTC with ICU's default locale en_US.

namespace {

// Built on the first call and kept, so each test gets the same locale object.
const Locale& german()
{
    static const Locale locale = *Locale::named("de_DE");
    return locale;
}

} // namespace

TEST(DateFormatter, FormatsByPattern)
{
    const Time t = Time::utc(2015, 1, 5, 13, 45, 7, 123456789);
    struct Case {
        const char* pattern;
        const char* expected;
    };
    // SSS keeps the milliseconds of 123456789 nanoseconds, ZZZZZ writes Z for a zero offset, D is
    // the day of the year, and quoted text is copied literally.
    const Case cases[] = {
        {"yyyy-MM-dd", "2015-01-05"},
        {"yyyy-MM-dd' 'HH:mm:ss.SSS", "2015-01-05 13:45:07.123"},
        {"HH:mm:ss.SSS", "13:45:07.123"},
        {"EEEE, MMMM d", "Monday, January 5"},
        {"h:mm a", "1:45 PM"},
        {"yyyy-MM-dd'T'HH:mm:ssZZZZZ", "2015-01-05T13:45:07Z"},
        {"'day' D", "day 5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateFormatter::with_pattern(c.pattern).format(t), c.expected) << c.pattern;
        // pattern() gives back the pattern exactly as passed in.
        EXPECT_EQ(DateFormatter::with_pattern(c.pattern).pattern(), c.pattern);
    }
    // Numeric patterns do not depend on the locale; names do.
    EXPECT_EQ(DateFormatter::with_pattern("yyyy-MM-dd' 'HH:mm:ss.SSS", german()).format(t), "2015-01-05 13:45:07.123");
    EXPECT_EQ(DateFormatter::with_pattern("EEEE", german()).format(t), "Montag");
}

TEST(DateFormatter, FormatsInItsTimeZone)
{
    const Time t = Time::utc(2015, 1, 5, 23, 30);
    const auto sydney = TimeZone::named("Australia/Sydney");
    ASSERT_TRUE(sydney);
    EXPECT_EQ(DateFormatter::with_pattern("yyyy-MM-dd").format(t), "2015-01-05");
    // 23:30 UTC is 10:30 on the next day in Sydney, which is eleven hours ahead in January.
    EXPECT_EQ(DateFormatter::with_pattern("yyyy-MM-dd HH:mm", Locale::current(), *sydney).format(t), "2015-01-06 10:30");
    // fixed(-9000) is two and a half hours behind UTC, so 23:30 becomes 21:00, and xxx writes the
    // offset with a colon.
    EXPECT_EQ(DateFormatter::with_pattern("HH:mm xxx", Locale::current(), TimeZone::fixed(-9000)).format(t),
              "21:00 -02:30");
}

TEST(DateFormatter, TemplatesTakeTheLocalesPattern)
{
    const Time t = Time::utc(2015, 1, 5, 13, 45, 7);
    struct Case {
        const char* skeleton;
        const char* expected;
    };
    // The locale decides order, padding and hour cycle: j gives en_US its 12-hour clock, with
    // U+202F, a narrow no-break space, before PM.
    const Case cases[] = {
        {"d", "5"}, {"M", "1"}, {"YYYY", "2015"}, {"yyyy", "2015"}, {"MMMd", "Jan 5"},
        {"yMd", "1/5/2015"}, {"jmm", "1:45\u202FPM"}, {"Hm", "13:45"}, {"EEEE", "Monday"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateFormatter::with_template(c.skeleton).format(t), c.expected) << c.skeleton;
    // The same skeleton puts the day before the month, separated by dots, in German.
    EXPECT_EQ(DateFormatter::with_template("yMd", german()).format(t), "5.1.2015");
    // The week-based year: 28 December 2015 lies in the first week of 2016.
    EXPECT_EQ(DateFormatter::with_template("YYYY").format(Time::utc(2015, 12, 28, 12)), "2016");
    // yyyy is the calendar year and stays 2015.
    EXPECT_EQ(DateFormatter::with_template("yyyy").format(Time::utc(2015, 12, 28, 12)), "2015");
}

TEST(DateFormatter, FormatsByStyle)
{
    using Style = DateFormatter::Style;
    const Time t = Time::utc(2015, 1, 5, 13, 45, 7);
    EXPECT_EQ(DateFormatter::with_style(Style::Short, Style::None).format(t), "1/5/15");
    EXPECT_EQ(DateFormatter::with_style(Style::Medium, Style::None).format(t), "Jan 5, 2015");
    // A long date and a short time are joined by " at ".
    EXPECT_EQ(DateFormatter::with_style(Style::Long, Style::Short).format(t), "January 5, 2015 at 1:45\u202FPM");
    EXPECT_EQ(DateFormatter::with_style(Style::None, Style::Medium).format(t), "1:45:07\u202FPM");
    // The German short style pads the day and month to two digits.
    EXPECT_EQ(DateFormatter::with_style(Style::Short, Style::None, german()).format(t), "05.01.15");
}

TEST(DateFormatter, ParsesStrictly)
{
    const DateFormatter day = DateFormatter::with_pattern("yyyy-MM-dd");
    const DateFormatter stamp = DateFormatter::with_pattern("yyyy-MM-dd' 'HH:mm:ss.SSS");
    EXPECT_EQ(day.parse("2015-01-05"), Time::utc(2015, 1, 5));
    // A parsed Time is local rather than UTC-kind.
    EXPECT_TRUE(day.parse("2015-01-05")->is_local());
    EXPECT_EQ(stamp.parse("2015-01-05 13:45:07.123"), Time::utc(2015, 1, 5, 13, 45, 7, 123000000));
    EXPECT_EQ(day.parse("2016-02-29"), Time::utc(2016, 2, 29));
    // Rejected: empty text, impossible dates, unpadded fields, a two-digit year, leading or
    // trailing characters, other separators, words and a trailing time.
    for (const char* bad : {"", "2015-02-30", "2015-13-01", "2015-1-5", "15-01-05", "2015-01-05x", " 2015-01-05",
                            "2015/01/05", "yesterday", "2015-01-05 13:45"}) {
        EXPECT_EQ(day.parse(bad), std::nullopt) << '"' << bad << '"';
    }
    // Hour 25, missing milliseconds and a T in place of the space all fail.
    for (const char* bad : {"2015-01-05 25:00:00.000", "2015-01-05 13:45:07", "2015-01-05T13:45:07.123"})
        EXPECT_EQ(stamp.parse(bad), std::nullopt) << bad;
    // A literal at the end of the pattern is part of it: a text that stops before it
    // does not match.
    const DateFormatter zulu = DateFormatter::with_pattern("yyyy-MM-dd'T'HH:mm:ss'Z'", Locale::en_us(), TimeZone::utc());
    // The quoted Z is a literal and the zone is UTC, so the text is read as UTC.
    EXPECT_EQ(zulu.parse("2015-01-05T13:45:07Z"), Time::utc(2015, 1, 5, 13, 45, 7));
    for (const char* bad : {"2015-01-05T13:45:07", "2015-01-05T13:45:07 "})
        EXPECT_EQ(zulu.parse(bad), std::nullopt) << '"' << bad << '"';
    const DateFormatter bracketed = DateFormatter::with_pattern("'['yyyy-MM-dd']'");
    EXPECT_EQ(bracketed.parse("[2015-01-05]"), Time::utc(2015, 1, 5));
    // The closing bracket is required, like any other literal.
    EXPECT_EQ(bracketed.parse("[2015-01-05"), std::nullopt);
    // A stamp written and read again is the same to the millisecond.
    const Time t = Time::utc(2015, 1, 5, 13, 45, 7, 123456789);
    // Formatting keeps only milliseconds, so 123456789 nanoseconds come back as 123000000.
    EXPECT_EQ(stamp.parse(stamp.format(t)), Time::utc(2015, 1, 5, 13, 45, 7, 123000000));
}

TEST(DateFormatter, RejectsBadPatterns)
{
    // An unclosed quote or an unquoted letter such as T is refused with invalid_argument.
    for (const char* bad : {"yyyy-'MM", "yyyy-MM-ddTHH", "yyyy-MM-dd'T'HH:mm:ss'"})
        EXPECT_THROW(DateFormatter::with_pattern(bad), std::invalid_argument) << bad;
    // Two quotes inside quoted text stand for one apostrophe.
    EXPECT_EQ(DateFormatter::with_pattern("yyyy-MM-dd'T'HH 'o''clock'").format(Time::utc(2015, 1, 5, 13)),
              "2015-01-05T13 o'clock");
}

TEST(Locale, DefaultsAndWeekRules)
{
    EXPECT_EQ(Locale::current().identifier(), "en_US");
    EXPECT_EQ(Locale::current().first_weekday(), 1);
    EXPECT_EQ(german().first_weekday(), 2);
    // Symbol lists start at Sunday, so index 1 is Monday in each locale.
    const auto days = Locale::en_us().weekday_symbols();
    ASSERT_EQ(days.size(), 7u);
    EXPECT_EQ(days.front(), "Sunday");
    EXPECT_EQ(days.back(), "Saturday");
    EXPECT_EQ(Locale::en_us().short_weekday_symbols()[1], "Mon");
    EXPECT_EQ(german().weekday_symbols()[1], "Montag");
    const auto months = Locale::en_us().month_symbols();
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months[0], "January");
}

TEST(TimeZone, NamedFixedAndOfATime)
{
    // An unknown zone name gives nullopt.
    EXPECT_EQ(TimeZone::named("Mars/Olympus_Mons"), std::nullopt);
    const auto berlin = TimeZone::named("Europe/Berlin");
    ASSERT_TRUE(berlin);
    EXPECT_EQ(berlin->identifier(), "Europe/Berlin");
    // Berlin is one hour ahead in January and two hours ahead, on daylight time, in July.
    EXPECT_EQ(berlin->offset_at(Time::utc(2026, 1, 15)), 3600);
    EXPECT_EQ(berlin->offset_at(Time::utc(2026, 7, 15)), 7200);
    EXPECT_TRUE(berlin->is_dst_at(Time::utc(2026, 7, 15)));

    const TimeZone india = TimeZone::fixed(19800);
    // 19800 seconds is five and a half hours, written as GMT+05:30.
    EXPECT_EQ(india.identifier(), "GMT+05:30");
    EXPECT_EQ(india.offset_at(Time::utc(2026, 7, 15)), 19800);
    EXPECT_EQ(TimeZone::fixed(-3600).identifier(), "GMT-01:00");

    // TimeZone::of takes its zone from the offset a Time carries, 0 or -7200 here.
    EXPECT_EQ(TimeZone::of(Time::utc(2026)).offset_at(Time::utc(2026)), 0);
    EXPECT_EQ(TimeZone::of(Time::utc(2026).getlocal(-7200)).offset_at(Time::utc(2026)), -7200);
    // The local zone follows the process setting and is named UTC.
    EXPECT_EQ(TimeZone::local().identifier(), "UTC");
}
