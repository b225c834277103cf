/*
 * Checks the date readers in qw::conveniences: the fixed ISO 8601 stamp readers, the lenient
 * iso8601 reader, free-text date finding, zone reading from text and from seconds, and the
 * per-thread formatter cache. Each reader answers an empty optional rather than throwing on text
 * it cannot read. The last test reaches the same readers by message name through the runtime,
 * which needs registerLibrary to have run first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "lib/conveniences/DatesFromText.h"
#include "lib/conveniences/Registration.h"
#include "platform/dates/TimeZoneObject.h"
#include "runtime/Runtime.h"

using namespace qw::conveniences;
using qw::runtime::Symbol;
using qw::runtime::Time;
using qw::runtime::Value;

TEST(DatesFromText, IsoStampsReadInUtc)
{
    EXPECT_EQ(time_iso8601("2015-01-05T13:45:07Z"), Time::utc(2015, 1, 5, 13, 45, 7));
    // An offset of +01:00 puts the stamp one hour ahead of UTC, so 13:45:07 there reads as
    // 12:45:07 UTC.
    EXPECT_EQ(time_iso8601_with_timezone("2015-01-05T13:45:07+01:00"), Time::utc(2015, 1, 5, 12, 45, 7));
    // The digits after the point become nanoseconds: .250 is 250,000,000.
    EXPECT_EQ(time_iso8601_with_fractional_seconds("2015-01-05T13:45:07.250Z"),
              Time::utc(2015, 1, 5, 13, 45, 7, 250'000'000));
    EXPECT_FALSE(time_iso8601("2015-01-05 13:45:07").has_value());
    // The trailing "Z" is part of the stamp: without it the text is no such stamp.
    EXPECT_FALSE(time_iso8601("2015-01-05T13:45:07").has_value());
    EXPECT_FALSE(time_iso8601_with_fractional_seconds("2015-01-05T13:45:07.250").has_value());
    EXPECT_FALSE(time_iso8601("yesterday").has_value());

    // The four patterns in order: without zone (UTC), with an offset, with a fraction.
    EXPECT_EQ(iso8601("2015-01-05T13:45:07"), Time::utc(2015, 1, 5, 13, 45, 7));
    // An offset without a colon is read here: -0800 is eight hours behind UTC, so 13:45 there is
    // 21:45 UTC.
    EXPECT_EQ(iso8601("2015-01-05T13:45:07-0800"), Time::utc(2015, 1, 5, 21, 45, 7));
    // One fractional digit is read as tenths: .5 becomes 500,000,000 nanoseconds.
    EXPECT_EQ(iso8601("2015-01-05T13:45:07.5"), Time::utc(2015, 1, 5, 13, 45, 7, 500'000'000));
    EXPECT_FALSE(iso8601("5 January").has_value());

    EXPECT_EQ(nsdate("2015-01-05T13:45:07"), Time::utc(2015, 1, 5, 13, 45, 7));
    // Only the first date found in free text is taken; the later 2016-01-01 is ignored.
    EXPECT_EQ(nsdate("lunch on 12 March 2015 14:00 GMT, then 2016-01-01"), Time::utc(2015, 3, 12, 14));
    EXPECT_FALSE(nsdate("no date here").has_value());
    EXPECT_FALSE(parse_date("no date here").has_value());
    EXPECT_FALSE(parse_time_zone("no date here").has_value());
    EXPECT_FALSE(parse_duration("no date here").has_value());
    // Like nsdate, parse_date takes the first of several dates, but answers local midnight rather
    // than a UTC instant.
    EXPECT_EQ(parse_date("from 2015-03-12 to 2015-03-14, then 2015-04-01"), Time::local(2015, 3, 12));
    // The span from 12 to 14 March is 2 × 86400 = 172800 seconds; the third date plays no part.
    EXPECT_EQ(parse_duration("from 2015-03-12 to 2015-03-14, then 2015-04-01"), 2 * 86400.0);
    EXPECT_EQ(match("2015-03-12 and 2015-04-01").size(), 2u);
}

TEST(DatesFromText, FormattersAreMadeOncePerThreadAndFormat)
{
    // The cache hands back a reference, so comparing addresses shows reuse: the same format on the
    // same thread gives the same object, another format a different one.
    const auto* here = &cached_date_formatter("yyyy-MM-dd'T'HH:mm:ss'Z'");
    EXPECT_EQ(here, &cached_date_formatter("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    EXPECT_NE(here, &cached_date_formatter("yyyy-MM-dd"));
    const qw::platform::DateFormatter* there = nullptr;
    std::optional<Time> read;
    // A second thread gets its own formatter for the same format; join runs before the checks so
    // the captured pointer and result are set when read.
    std::thread([&] {
        there = &cached_date_formatter("yyyy-MM-dd'T'HH:mm:ss'Z'");
        read = time_iso8601("2015-01-05T13:45:07Z");
    }).join();
    EXPECT_NE(here, there);
    EXPECT_EQ(read, Time::utc(2015, 1, 5, 13, 45, 7));
}

TEST(DatesFromText, ZonesFromNamesAndOffsets)
{
    // A January instant, so named zones are measured outside daylight saving and Europe/Paris
    // gives 3600.
    const Time when = Time::utc(2015, 1, 5);
    struct Case {
        const char* text;
        std::optional<int> offset;
    };
    // An empty offset marks text that must be refused; for example the unsigned 0200 is read while
    // 2015 is not, +1400 is read while +1500 and a 60-minute +0560 are not, and GMT+05:30 is read
    // while GMT+3:30 is not.
    const Case cases[] = {
        {"+0530", 5 * 3600 + 30 * 60}, {"-0800", -8 * 3600}, {"0200", 2 * 3600}, {" +05:45 ", 5 * 3600 + 45 * 60},
        {"-03", -3 * 3600}, {"GMT+3", 3 * 3600}, {"UTC-11", -11 * 3600}, {"GMT", 0}, {"UTC", 0},
        {"GMT+05:30", 5 * 3600 + 30 * 60}, {"Europe/Paris", 3600}, {"+1400", 14 * 3600},
        {"2015", std::nullopt}, {"+1500", std::nullopt}, {"+0560", std::nullopt}, {"the year 2015", std::nullopt},
        {"GMT+3:30", std::nullopt}, {"03", std::nullopt}, {"Mars/Olympus", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto zone = nstimezone(std::string_view(c.text));
        // ASSERT ends the test at the first case whose acceptance differs, so the offset check
        // never dereferences an empty optional; each failure names its text.
        ASSERT_EQ(zone.has_value(), c.offset.has_value()) << c.text;
        if (zone) {
            EXPECT_EQ(zone->offset_at(when), *c.offset) << c.text;
        }
    }
    EXPECT_EQ(nstimezone(std::string_view("Europe/Paris"))->identifier(), "Europe/Paris");
    // The integer overload takes seconds from GMT: -50400 (14 hours behind) is read, while 50401
    // and a value as large as 2^40 are refused.
    EXPECT_EQ(nstimezone(std::int64_t {3600})->offset_at(when), 3600);
    EXPECT_EQ(nstimezone(std::int64_t {-50400})->offset_at(when), -50400);
    EXPECT_FALSE(nstimezone(std::int64_t {50401}).has_value());
    EXPECT_FALSE(nstimezone(std::int64_t {1} << 40).has_value());
}

TEST(DatesFromText, ByName)
{
    // Message names resolve only after the library is registered.
    registerLibrary();
    auto& rt = qw::runtime::Runtime::instance();
    EXPECT_EQ(Value("GMT+3").send(Symbol("nstimezone")).send(Symbol("secondsFromGMTForDate:"), {Value(Time())}),
              Value(3 * 3600));
    // Unreadable zone text answers nil through the runtime, where the C++ reader gives an empty
    // optional.
    EXPECT_EQ(Value("2015").send(Symbol("nstimezone")), Value());
    EXPECT_EQ(Value(7200).send(Symbol("nstimezone")).send(Symbol("secondsFromGMTForDate:"), {Value(Time())}),
              Value(7200));
    EXPECT_EQ(Value("2015-01-05T13:45:07").send(Symbol("nsdate")).asTime(), Time::utc(2015, 1, 5, 13, 45, 7));
    EXPECT_EQ(rt.classNamed("Time").self().send(Symbol("iso8601:"), {"2015-01-05T13:45:07Z"}).asTime(),
              Time::utc(2015, 1, 5, 13, 45, 7));
    // Unlike the free iso8601 function, which reads a zone-less stamp as UTC, both class-level
    // names answer nil for it.
    for (const char* name : {"iso8601", "iso8601:"})
        EXPECT_EQ(rt.classNamed("Time").self().send(Symbol(name), {"2015-01-05T13:45:07"}), Value()) << name;
    EXPECT_EQ(rt.classNamed("Time").self().send(Symbol("iso8601_with_fractional_seconds"), {"2015-01-05T13:45:07.250"}),
              Value());
    Value parser = *rt.constant("Garnish::DateParser");
    EXPECT_EQ(parser.send(Symbol("parse_date:"), {"nothing"}), Value());
    // A single date gives a zero duration rather than nil.
    EXPECT_EQ(parser.send(Symbol("parse_duration:"), {"2015-03-12"}), Value(0.0));
}
