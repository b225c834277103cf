/*
 * Checks, through the runtime's by-name sends, the time support that registerLibrary installs.
 * Numbers sent a unit name build durations that keep a value in seconds and a list of [unit,
 * amount] parts. Durations pass any message they do not answer on to that value. Sums of parts
 * move anything that acts like a time. The fixture registers the library once for the whole suite,
 * so every test sends into the same Runtime singleton and finds the duration class by its constant
 * name.
 */
#include <gtest/gtest.h>

#include "lib/support/Registration.h"
#include "runtime/ArgumentError.h"
#include "runtime/List.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/Time.h"

using qw::runtime::Runtime;
using qw::runtime::Time;
using qw::runtime::Value;

namespace {

class TimeByName : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; every send below needs the registered time
    // methods.
    static void SetUpTestSuite() { qw::support::registerLibrary(); }

    // Looked up at each call rather than kept.
    static Value duration_class() { return Runtime::instance().resolveConstant("CoreExt::Duration"); }
};

} // namespace

TEST_F(TimeByName, UnitsMakeDurationsThatKeepTheirParts)
{
    Value day = Value(1).send("day");
    EXPECT_EQ(day.send("value"), Value(86400));
    EXPECT_EQ(day.send("parts").inspect(), "[[:days, 1]]");
    EXPECT_EQ(Value(1.5).send("days").send("parts").inspect(), "[[:days, 1.5]]");
    // A year counts 365.25 days: 365.25 × 86400 = 31557600 seconds, a float rather than an
    // integer.
    EXPECT_EQ(Value(1).send("year").send("value"), Value(31557600.0));
    Value sum = day.send("+", {Value(1).send("hour")});
    // Parts of different units are listed side by side, not folded together: the hour is kept as
    // 3600 seconds beside the day.
    EXPECT_EQ(sum.send("parts").inspect(), "[[:days, 1], [:seconds, 3600]]");
    EXPECT_EQ(sum.send("inspect"), Value("1 day and 3600 seconds"));
    EXPECT_EQ(day.send("-@").send("parts").inspect(), "[[:days, -1]]");
    // new takes the value in seconds and the parts list as two separate arguments; here both
    // describe sixty seconds.
    Value made = duration_class().send("new", {Value(60), Value::list({Value::list({Value::symbol("seconds"), Value(60)})})});
    EXPECT_EQ(made.send("inspect"), Value("60 seconds"));
}

TEST_F(TimeByName, WhatADurationDoesNotAnswerGoesToItsValue)
{
    Value day = Value(1).send("day");
    EXPECT_EQ(day.send("to_s"), Value("86400"));
    EXPECT_EQ(day.send("to_formatted_s").toText(), "86400");
    EXPECT_EQ(day.send("as_json"), Value(86400));
    EXPECT_TRUE(day.send("==", {Value(86400)}).isTrue());
    // Equality compares values in seconds, so a day equals both the integer and 24 hours, though
    // their parts differ.
    EXPECT_TRUE(day.send("==", {Value(24).send("hours")}).isTrue());
    EXPECT_TRUE(day.send("is_a?", {Runtime::instance().resolveConstant("Numeric")}).isTrue());
    EXPECT_TRUE(day.send("is_a?", {duration_class()}).isTrue());
    EXPECT_TRUE(day.respondsTo("to_formatted_s"));
    EXPECT_FALSE(day.respondsTo("no_such_operation"));
    // Class === tests the kind of object: a plain integer is no duration, even though a duration
    // compares equal to it.
    EXPECT_TRUE(duration_class().send("===", {day}).isTrue());
    EXPECT_TRUE(duration_class().send("===", {Value(86400)}).isFalse());
    // A name that neither the duration nor its value answers raises NoMethodError, whose message
    // names the operation.
    try {
        day.send("no_such_operation");
        FAIL() << "no error";
    } catch (const qw::runtime::NoMethodError& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_operation"), std::string::npos);
    }
}

TEST_F(TimeByName, SumsMoveWhatActsLikeATime)
{
    Value t = Value(Time::utc(2014, 1, 30, 12));
    // Parts apply in order, month first: 30 January plus one month is clamped to 28 February, and
    // the day then gives 1 March.
    Value month_and_day = Value(1).send("month").send("+", {Value(1).send("day")});
    EXPECT_EQ(month_and_day.send("since", {t}), Value(Time::utc(2014, 3, 1, 12)));
    EXPECT_EQ(Value(1).send("day").send("ago", {t}), Value(Time::utc(2014, 1, 29, 12)));
    EXPECT_EQ(t.send("+", {Value(1).send("month")}), Value(Time::utc(2014, 2, 28, 12)));
    EXPECT_EQ(t.send("+", {Value(86400)}), Value(Time::utc(2014, 1, 31, 12)));
    // Subtracting two times gives the seconds between them as a float.
    EXPECT_EQ(t.send("-", {Value(Time::utc(2014, 1, 29, 12))}), Value(86400.0));
    EXPECT_TRUE(Value(Time::utc(2014, 1, 1)).send("acts_like_time?").isTrue());
    try {
        // since refuses an argument that does not act like a time, and the message quotes the
        // value it got.
        Value(1).send("day").send("since", {Value(5)});
        FAIL() << "no error";
    } catch (const qw::runtime::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "expected a time or date, got 5");
    }
    // With no parts there is nothing to check.
    Value none = duration_class().send("new", {Value(0), Value::list()});
    EXPECT_EQ(none.send("since", {Value(5)}), Value(5));
}

TEST_F(TimeByName, TimeOperations)
{
    Value t = Value(Time::utc(2026, 3, 1, 9, 45, 30, 500'000'000));
    // change sets the hour and resets every smaller field, including the half second, to zero.
    EXPECT_EQ(t.send("change", {Value::dictionary({{Value::symbol("hour"), Value(10)}})}),
              Value(Time::utc(2026, 3, 1, 10)));
    // advance moves by each unit and keeps the fraction of a second.
    EXPECT_EQ(t.send("advance", {Value::dictionary({{Value::symbol("months"), Value(1)}, {Value::symbol("hours"), Value(1)}})}),
              Value(Time::utc(2026, 4, 1, 10, 45, 30, 500'000'000)));
    EXPECT_EQ(t.send("end_of_day"), Value(Time::utc(2026, 3, 1, 23, 59, 59, 999'999'999)));
    // The :db format drops the fraction and the zone; plain to_s adds UTC.
    EXPECT_EQ(t.send("to_s", {Value::symbol("db")}), Value("2026-03-01 09:45:30"));
    EXPECT_EQ(t.send("to_s"), Value("2026-03-01 09:45:30 UTC"));
    // Times that differ only by the half second compare equal.
    EXPECT_TRUE(t.send("==", {Value(Time::utc(2026, 3, 1, 9, 45, 30))}).isTrue());
    // Against nil, == answers nil rather than false.
    EXPECT_TRUE(t.send("==", {Value()}).isNil());
    // days_in_month takes the month before the year; 2024 is a leap year, hence 29.
    EXPECT_EQ(Runtime::instance().resolveConstant("Time").send("days_in_month", {Value(2), Value(2024)}), Value(29));
    // A plain integer sent ago with a time moves that time back by that many seconds.
    EXPECT_EQ(Value(60).send("ago", {t}), Value(Time::utc(2026, 3, 1, 9, 44, 30, 500'000'000)));
}
