/*
 * Checks DateParser against written dates, clock times, zones, ranges and relative phrases,
 * comparing parsed instants in nanoseconds since the epoch. detect answers every date it finds
 * with its byte location, length, duration and zone; parse_date takes the first one in text order,
 * and parse_duration and parse_time_zone read the same first match. Relative phrases are read
 * against a FakeClock installed for one test. The last two tests reach the same functions by name
 * through the runtime, both on texts and on the DateParser constant.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/model/DateParser.h"
#include "lib/model/Registration.h"
#include "platform/foundation/ClockInstallation.h"
#include "platform/foundation/FakeClock.h"
#include "runtime/ArgumentError.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/Value.h"

using qw::model::DateParser;
using qw::runtime::Time;

TEST(DateParser, FindsTheFirstDateInTextOrder)
{
    struct Case {
        std::string text;
        Time expected;
    };
    // Dates without a zone are local; a Z, a GMT or a numeric offset gives a UTC instant, so 14:00
    // at +01:00 is 13:00 UTC.
    const std::vector<Case> cases = {
        { "due 2015-03-12", Time::local(2015, 3, 12) },
        { "at 2015-03-12T14:00:00Z sharp", Time::utc(2015, 3, 12, 14) },
        { "2015-03-12 14:30", Time::local(2015, 3, 12, 14, 30) },
        { "2015-03-12T14:00:00+01:00", Time::utc(2015, 3, 12, 13) },
        { "Meeting on 12 March 2015 14:00 GMT in the hall", Time::utc(2015, 3, 12, 14) },
        { "12 Mar 2015", Time::local(2015, 3, 12) },
        { "Call March 12, 2015 2:00 PM", Time::local(2015, 3, 12, 14) },
        { "Dec 1, 2020", Time::local(2020, 12, 1) },
        // Two dates: the first in the text counts, whichever form comes first.
        { "March 12, 2015 or 2014-01-01", Time::local(2015, 3, 12) },
        { "2014-01-01 or March 12, 2015", Time::local(2014, 1, 1) },
        // A weekday written before a date is part of it, not a day of its own.
        { "Thursday, March 12, 2015", Time::local(2015, 3, 12) },
        { "Thu 12 Mar 2015 at 9:15", Time::local(2015, 3, 12, 9, 15) },
    };
    // Comparing nanoseconds checks the instant alone, not whether the Time was made as local or
    // UTC.
    for (const auto& c : cases)
        EXPECT_EQ(DateParser::parse_date(c.text).nanoseconds_since_epoch(), c.expected.nanoseconds_since_epoch()) << c.text;
}

TEST(DateParser, ZonesDurationsAndTextWithoutADate)
{
    // Offsets are in seconds east of UTC: -05:00 gives -5 * 3600 = -18000.
    EXPECT_EQ(DateParser::parse_time_zone("12 March 2015 14:00 GMT")->offset_at(Time::utc(2015, 3, 12)), 0);
    EXPECT_EQ(DateParser::parse_time_zone("2015-03-12T14:00:00-05:00")->offset_at(Time::utc(2015, 3, 12)), -5 * 3600);
    // A date with no zone answers an empty optional, and a single date has a duration of 0.
    EXPECT_FALSE(DateParser::parse_time_zone("2015-03-12").has_value());
    EXPECT_EQ(DateParser::parse_duration("2015-03-12"), 0);

    EXPECT_TRUE(DateParser::detect("nothing to see").empty());
    // Month 13 and day 45 are out of range, so nothing is detected.
    EXPECT_TRUE(DateParser::detect("2015-13-45").empty());
    // parse_date raises ArgumentError with the text quoted, rather than answering a default.
    try {
        DateParser::parse_date("nothing to see");
        FAIL();
    } catch (const qw::runtime::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "no date found in the text \"nothing to see\"");
    }
}

TEST(DateParser, PositionsCountBytesOfTheText)
{
    // "Réunion " is 8 characters but 9 bytes in UTF-8, since é takes two, so the first date starts
    // at byte 9; it is 10 bytes long, and 9 + 10 + 6 for " puis " puts the second date at 25.
    auto dates = DateParser::detect("Réunion 2015-03-12 puis 2015-03-14 à 9h");
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates[0].location, 9u);
    EXPECT_EQ(dates[0].length, 10u);
    EXPECT_EQ(dates[1].location, 25u);
}

TEST(DateParser, RangesAreOneDateWithADuration)
{
    struct Case {
        std::string text;
        Time start;
        double duration;
    };
    // Durations are in seconds: 14:00 to 16:00 is 7200, the 12th to the 14th is 2 * 86400, and
    // 14:00 to 15:30 GMT is 5400. A bare end time such as 11:30 reuses the start's date, giving
    // 2.5 hours, or 9000.
    const std::vector<Case> cases = {
        { "March 12, 2015 2:00 PM - 4:00 PM", Time::local(2015, 3, 12, 14), 7200 },
        { "from 2015-03-12 to 2015-03-14", Time::local(2015, 3, 12), 2 * 86400 },
        { "12 March 2015 14:00 GMT until 12 March 2015 15:30 GMT", Time::utc(2015, 3, 12, 14), 5400 },
        { "2015-03-12T09:00:00Z till 11:30", Time::utc(2015, 3, 12, 9), 9000 },
        // An end before the start makes no range: two dates.
        { "2015-03-14 to 2015-03-12", Time::local(2015, 3, 14), 0 },
        { "2015-03-12 14:00 - 9:00", Time::local(2015, 3, 12, 14), 0 },
        // A number after a dash is no clock time.
        { "2015-03-12 14:00 - 4 people", Time::local(2015, 3, 12, 14), 0 },
    };
    for (const auto& c : cases) {
        // at(0) throws if nothing is detected, failing the case rather than reading past the end.
        auto first = DateParser::detect(c.text).at(0);
        EXPECT_EQ(first.date.nanoseconds_since_epoch(), c.start.nanoseconds_since_epoch()) << c.text;
        EXPECT_EQ(first.duration, c.duration) << c.text;
        EXPECT_EQ(DateParser::parse_duration(c.text), c.duration) << c.text;
    }
    // The reversed range is detected as two separate dates.
    EXPECT_EQ(DateParser::detect("2015-03-14 to 2015-03-12").size(), 2u);
}

TEST(DateParser, RelativeDaysAndTimesCountFromNow)
{
    // Wednesday, 3 January 2024, 10:00.
    qw::platform::FakeClock clock(std::chrono::seconds(Time::local(2024, 1, 3, 10).to_i()));
    // The installation makes the parser read now from the fake clock for the rest of this test.
    qw::platform::ClockInstallation installed(clock);
    struct Case {
        std::string text;
        Time expected;
    };
    // A day alone gives midnight, while an in-phrase keeps the current 10:00. A bare weekday
    // answers the coming one, this Wednesday is today, next Wednesday is a week on and last
    // Wednesday a week back. "at 9" stays in the morning, while "next Tuesday at 5" gives 17:00.
    // Worded counts such as "three" and "a week" count too.
    const std::vector<Case> cases = {
        { "today", Time::local(2024, 1, 3) },
        { "see you tomorrow at 9", Time::local(2024, 1, 4, 9) },
        { "Yesterday at 5:30 pm", Time::local(2024, 1, 2, 17, 30) },
        { "next Tuesday at 5", Time::local(2024, 1, 9, 17) },
        { "call on Friday", Time::local(2024, 1, 5) },
        { "SATURDAY", Time::local(2024, 1, 6) },
        { "on Sunday", Time::local(2024, 1, 7) },
        { "this Wednesday", Time::local(2024, 1, 3) },
        { "next Wednesday at 14:15", Time::local(2024, 1, 10, 14, 15) },
        { "last Wednesday", Time::local(2023, 12, 27) },
        { "last Monday", Time::local(2024, 1, 1) },
        { "in 2 hours", Time::local(2024, 1, 3, 12) },
        { "in 30 minutes", Time::local(2024, 1, 3, 10, 30) },
        { "in three days", Time::local(2024, 1, 6, 10) },
        { "in a week", Time::local(2024, 1, 10, 10) },
        // Text order decides between a relative and a written date.
        { "tomorrow, not 2015-03-12", Time::local(2024, 1, 4) },
        { "2015-03-12, not tomorrow", Time::local(2015, 3, 12) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateParser::parse_date(c.text).nanoseconds_since_epoch(), c.expected.nanoseconds_since_epoch()) << c.text;
    // 9:00 to 11:30 gives 2.5 hours, or 9000 seconds.
    EXPECT_EQ(DateParser::parse_duration("tomorrow at 9 until 11:30"), 9000);
    // A count this large is not detected at all.
    EXPECT_TRUE(DateParser::detect("in 99999999999 days").empty());
    // Relative phrases carry no zone.
    EXPECT_FALSE(DateParser::parse_time_zone("tomorrow at 9").has_value());
}

TEST(DateParser, TextsAnswerTheirDatesByName)
{
    qw::model::registerLibrary();
    using qw::runtime::Value;
    // Strings answer to_date, to_timezone and to_duration through the runtime.
    EXPECT_EQ(Value("due 2015-03-12T14:00:00Z").send("to_date"), Value(Time::utc(2015, 3, 12, 14)));
    Value zone = Value("12 March 2015 14:00 GMT").send("to_timezone");
    EXPECT_EQ(zone.send("name"), Value(qw::platform::TimeZone::utc().identifier()));
    EXPECT_EQ(zone.send("secondsFromGMT"), Value(std::int64_t(0)));
    // +05:30 is 5.5 * 3600 = 19800 seconds.
    EXPECT_EQ(Value("2015-03-12T14:00:00+05:30").send("to_timezone").send("secondsFromGMT"), Value(std::int64_t(19800)));
    // A date without a zone gives nil for to_timezone, and a single date gives 0.0 for
    // to_duration.
    EXPECT_EQ(Value("2015-03-12").send("to_timezone").inspect(), "nil");
    EXPECT_EQ(Value("2015-03-12").send("to_duration"), Value(0.0));
    EXPECT_EQ(Value("2015-03-12 09:00 to 2015-03-12 10:00").send("to_duration"), Value(3600.0));
    EXPECT_THROW(Value("no date").send("to_date"), qw::runtime::ArgumentError);
}

TEST(DateParser, TheModuleAnswersByName)
{
    qw::model::registerLibrary();
    using qw::runtime::Value;
    // The constant is dereferenced directly, so registerLibrary must already have defined it.
    Value parser = *qw::runtime::Runtime::instance().constant("DateParser");
    // Each name does the same with or without a trailing colon.
    for (const char* name : { "detect", "detect:", "match", "match:" }) {
        // The text holds a one-hour local range and a GMT date, so there are two matches; the
        // range's zone is nil because none is written.
        Value found = parser.send(name, { "from 2015-03-12 09:00 to 2015-03-12 10:00, then 12 March 2015 14:00 GMT" });
        ASSERT_EQ(found.asList().size(), 2u) << name;
        EXPECT_EQ(found.asList()[0].send("date"), Value(Time::local(2015, 3, 12, 9))) << name;
        EXPECT_EQ(found.asList()[0].send("duration"), Value(3600.0)) << name;
        EXPECT_TRUE(found.asList()[0].send("timeZone").isNil()) << name;
        EXPECT_EQ(found.asList()[1].send("timeZone").send("secondsFromGMT"), Value(std::int64_t(0))) << name;
        EXPECT_TRUE(parser.send(name, { "nothing here" }).asList().empty()) << name;
    }
    struct Case {
        const char* name;
        const char* text;
        Value expected;
    };
    const Case cases[] = {
        { "parse_date", "2014-01-01 or March 12, 2015", Value(Time::local(2014, 1, 1)) },
        { "parse_date:", "at 2015-03-12T14:00:00Z sharp", Value(Time::utc(2015, 3, 12, 14)) },
        { "parse_duration", "2015-03-12 09:00 to 2015-03-12 10:30", Value(5400.0) },
        { "parse_duration:", "2015-03-12", Value(0.0) },
        { "parse_time_zone", "2015-03-12", Value() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parser.send(c.name, { c.text }), c.expected) << c.name;
    EXPECT_EQ(parser.send("parse_time_zone:", { "2015-03-12T14:00:00+05:30" }).send("secondsFromGMT"), Value(std::int64_t(19800)));
    // Where a date without a zone answers nil or 0, text with no date at all raises ArgumentError
    // from parse_time_zone: and parse_duration as well as from parse_date.
    for (const char* name : { "parse_date", "parse_time_zone:", "parse_duration" })
        EXPECT_THROW(parser.send(name, { "no date" }), qw::runtime::ArgumentError) << name;
    // detect with no argument raises ArgumentError.
    EXPECT_THROW(parser.send("detect"), qw::runtime::ArgumentError);
}
