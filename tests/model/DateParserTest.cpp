#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/model/DateParser.h"
#include "lib/model/Registration.h"
#include "runtime/ArgumentError.h"
#include "runtime/Value.h"

using qw::model::DateParser;
using qw::runtime::Time;

TEST(DateParser, FindsTheFirstDateInTextOrder)
{
    struct Case {
        std::string text;
        Time expected;
    };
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
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateParser::parse_date(c.text).nanoseconds_since_epoch(), c.expected.nanoseconds_since_epoch()) << c.text;
}

TEST(DateParser, ZonesDurationsAndTextWithoutADate)
{
    EXPECT_EQ(DateParser::parse_time_zone("12 March 2015 14:00 GMT")->offset_at(Time::utc(2015, 3, 12)), 0);
    EXPECT_EQ(DateParser::parse_time_zone("2015-03-12T14:00:00-05:00")->offset_at(Time::utc(2015, 3, 12)), -5 * 3600);
    EXPECT_FALSE(DateParser::parse_time_zone("2015-03-12").has_value());
    EXPECT_EQ(DateParser::parse_duration("2015-03-12"), 0);
    EXPECT_EQ(DateParser::detect("from 2015-03-12 to 2015-03-14").size(), 2u);

    EXPECT_TRUE(DateParser::detect("nothing to see").empty());
    EXPECT_TRUE(DateParser::detect("2015-13-45").empty());
    try {
        DateParser::parse_date("nothing to see");
        FAIL();
    } catch (const qw::runtime::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "no date found in the text \"nothing to see\"");
    }
}

TEST(DateParser, TextsAnswerTheirDatesByName)
{
    qw::model::registerLibrary();
    using qw::runtime::Value;
    EXPECT_EQ(Value("due 2015-03-12T14:00:00Z").send("to_date"), Value(Time::utc(2015, 3, 12, 14)));
    EXPECT_TRUE(Value("12 March 2015 14:00 GMT").send("to_timezone").isText());
    EXPECT_EQ(Value("2015-03-12").send("to_timezone").inspect(), "nil");
    EXPECT_EQ(Value("2015-03-12").send("to_duration"), Value(0.0));
    EXPECT_THROW(Value("no date").send("to_date"), qw::runtime::ArgumentError);
}
