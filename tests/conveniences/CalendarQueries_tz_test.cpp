/*
 * Tests calendar arithmetic and day queries on local times around the clock changes whose dates
 * the fixture's zone supplies. SetUp registers the library so the same operations can also be
 * reached by name through Value::send, and TearDown drops any faked clock a test installed. Most
 * checks call delta, start_of_day, today, upto and downto directly, then repeat a few by name to
 * cover argument conversion and error messages. The expected results keep the wall clock for
 * calendar steps and count real seconds only when hours are given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TwoZoneTest.h"
#include "lib/conveniences/CalendarQueries.h"
#include "lib/conveniences/DateDelta.h"
#include "lib/conveniences/Registration.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

using namespace qw::conveniences;
using qw::runtime::Symbol;
using qw::runtime::Time;
using qw::runtime::Value;

namespace {

class Calendar : public qw::testing::TwoZoneTest {
protected:
    void SetUp() override
    {
        TwoZoneTest::SetUp();
        // Without registration the by-name sends below, such as "delta" and "upto", would not find
        // these operations.
        registerLibrary();
    }
    // Clears the clock that StartOfDayIsMidnightInTheTimesOwnZone fakes, so later tests see the
    // real now again.
    void TearDown() override { Time::set_clock({}); }

    // Answers a local time at the given hour on the day before the spring or fall change, so one
    // day forward crosses the change night.
    Time dayBefore(bool spring, int hour) const
    {
        return spring ? Time::local(2026, zone->spring_month, zone->spring_day - 1, hour)
                      : Time::local(2026, zone->fall_month, zone->fall_day - 1, hour);
    }
};

// Builds a Dictionary keyed by symbols, the shape a script passes to delta or upto as named
// components.
Value components(std::initializer_list<std::pair<const char*, Value>> entries)
{
    Value d = Value::dictionary();
    for (const auto& [k, v] : entries)
        d.asDictionary().set(Value::symbol(k), v);
    return d;
}

} // namespace

TEST_F(Calendar, MonthStepsClampTheDayAndKeepTheWallClock)
{
    struct Case {
        Time from;
        DeltaComponents by;
        Time expected;
    };
    // Jan 31 plus one month clamps to Feb 28 in 2026 and to Feb 29 in leap 2016, while two months
    // reach Mar 31 because March has the day. Feb 29 plus one year clamps to Feb 28, but plus four
    // years lands on Feb 29 again.
    const Case cases[] = {
        {Time::local(2026, 1, 31, 10), {.months = 1}, Time::local(2026, 2, 28, 10)},
        {Time::local(2016, 1, 31, 10), {.months = 1}, Time::local(2016, 2, 29, 10)},
        {Time::local(2026, 1, 31, 10), {.months = 2}, Time::local(2026, 3, 31, 10)},
        {Time::local(2026, 1, 30, 10), {.months = 1}, Time::local(2026, 2, 28, 10)},
        {Time::local(2026, 1, 28, 10), {.months = 1}, Time::local(2026, 2, 28, 10)},
        {Time::local(2026, 3, 31, 10), {.months = -1}, Time::local(2026, 2, 28, 10)},
        {Time::local(2016, 2, 29, 10), {.years = 1}, Time::local(2017, 2, 28, 10)},
        {Time::local(2016, 2, 29, 10), {.years = 4}, Time::local(2020, 2, 29, 10)},
        // Across a clock change the month step keeps 10:00, with or without hours.
        {Time::local(2026, 1, 15, 10), {.months = 6}, Time::local(2026, 7, 15, 10)},
        {Time::local(2026, 1, 15, 10), {.months = 6, .hours = 0}, Time::local(2026, 7, 15, 10)},
        {Time::local(2026, 7, 15, 10), {.months = -6}, Time::local(2026, 1, 15, 10)},
        {Time::local(2026, 1, 15, 10), {}, Time::local(2026, 1, 15, 10)},
    };
    for (const auto& c : cases) {
        Time got = delta(c.from, c.by);
        EXPECT_EQ(got, c.expected) << c.from.strftime("%F %T") << " gave " << got.strftime("%F %T %z");
        // Calendar steps must not turn a local time into UTC or a fixed offset.
        EXPECT_TRUE(got.is_local());
    }
}

TEST_F(Calendar, DaysKeepTheWallClockUnlessElapsedTimeWasAskedFor)
{
    for (bool spring : {true, false}) {
        Time from = dayBefore(spring, 10);
        // The same wall-clock hour on the following calendar day, which is 23 or 25 hours away
        // across the change.
        Time next = Time::local(from.year(), from.month(), from.day() + 1, 10);
        EXPECT_EQ(delta(from, {.days = 1}), next) << spring;
        EXPECT_EQ(delta(from, {.weeks = 1}), delta(next, {.days = 6})) << spring;
        // Twenty-four elapsed hours overshoot the next 10:00 by one hour after the spring change
        // and fall one hour short of it after the fall change.
        EXPECT_EQ(delta(from, {.hours = 24}), next + (spring ? 3600.0 : -3600.0)) << spring;
        // Any hours at all make a day 86400 seconds.
        EXPECT_EQ(delta(from, {.days = 1, .hours = 0}), from + 86400.0) << spring;
        // Stepping back one day from the day after returns exactly to the starting time.
        EXPECT_EQ(delta(next, {.days = -1}), from) << spring;
    }
    // Elapsed time comes first, then the calendar: 23:30 plus 1 hour and 1 month.
    EXPECT_EQ(delta(Time::local(2026, 1, 31, 23, 30), {.months = 1, .hours = 1}), Time::local(2026, 3, 1, 0, 30));
}

TEST_F(Calendar, DeltaByNameRefusesUnknownKeysAndFractionalMonths)
{
    Value from(Time::local(2026, 1, 31, 10));
    // One month and one day from Jan 31 lands on Mar 1 at the same 10:00.
    EXPECT_EQ(from.send(Symbol("delta"), {components({{"months", 1}, {"days", 1}})}).asTime(),
              Time::local(2026, 3, 1, 10));
    // A nil component counts as absent, so the time comes back unchanged.
    EXPECT_EQ(from.send(Symbol("delta"), {components({{"days", Value()}})}).asTime(), from.asTime());
    Value asked = components({{"days", 1}, {"fortnights", 2}});
    try {
        from.send(Symbol("delta"), {asked});
        ADD_FAILURE();
    } catch (const qw::runtime::RuntimeError& e) {
        // Unknown keys are refused as a whole, named as symbols in the message.
        EXPECT_EQ(e.message(), "Unknown arguments [:fortnights]");
    }
    // The refused dictionary still holds both entries, so delta does not consume or remove keys
    // from the caller's dictionary.
    EXPECT_EQ(asked.asDictionary().size(), 2u);
    try {
        from.send(Symbol("delta"), {components({{"months", 1.5}})});
        ADD_FAILURE();
    } catch (const qw::runtime::NoMethodError& e) {
        // The month count is sent `times`, which a Float does not answer, so a fractional month
        // fails with NoMethodError rather than being rounded.
        EXPECT_EQ(e.message(), "undefined method `times' for 1.5:Float");
    }
}

TEST_F(Calendar, StartOfDayIsMidnightInTheTimesOwnZone)
{
    // On the change day midnight has the other offset than noon.
    for (bool spring : {true, false}) {
        int m = spring ? zone->spring_month : zone->fall_month, d = spring ? zone->spring_day : zone->fall_day;
        Time noon = Time::local(2026, m, d, 12);
        Time midnight = start_of_day(noon);
        // Midnight is built with Time::local for the same date, so it carries whatever offset that
        // zone has at midnight and not the noon offset.
        EXPECT_EQ(midnight, Time::local(2026, m, d)) << spring;
        EXPECT_TRUE(midnight.is_local());
        EXPECT_EQ(midnight.hour(), 0);
    }
    Time utc = Time::utc(2026, 3, 29, 23, 30);
    // A UTC time stays UTC and its day starts at 00:00 UTC, even though the same instant may
    // already be the next day locally.
    EXPECT_EQ(start_of_day(utc), Time::utc(2026, 3, 29));
    EXPECT_TRUE(start_of_day(utc).is_utc());
    Time offset = Time::with_offset(-5 * 3600, 2026, 3, 29, 1);
    // A fixed-offset time keeps its -5 hour offset, so its midnight is taken at that offset.
    EXPECT_EQ(start_of_day(offset), Time::with_offset(-5 * 3600, 2026, 3, 29));
    EXPECT_EQ(start_of_day(offset).utc_offset(), -5 * 3600);

    // Fakes now as 10:00 on the day before the spring change, so tomorrow is the change day and
    // yesterday is two days before it.
    Time::set_clock([this] { return dayBefore(true, 10).nanoseconds_since_epoch(); });
    Time spring = Time::local(2026, zone->spring_month, zone->spring_day);
    EXPECT_EQ(today(), dayBefore(true, 0));
    EXPECT_EQ(tomorrow(), spring);
    EXPECT_EQ(yesterday(), Time::local(2026, spring.month(), spring.day() - 2));
    // Time.tomorrow by name reaches the same operation through the class object.
    EXPECT_EQ(qw::runtime::Runtime::instance().classNamed("Time").self().send(Symbol("tomorrow")).asTime(), spring);
}

TEST_F(Calendar, UptoAndDowntoWalkWholeDaysAcrossTheChanges)
{
    for (bool spring : {true, false}) {
        Time from = dayBefore(spring, 10);
        // Two calendar days forward, still at 10:00 despite the clock change between them.
        Time last = delta(from, {.days = 2});
        std::vector<Time> seen;
        upto(from, last, [&seen](const Time& d) { seen.push_back(d); });
        // Both ends are included, so two days of steps give three dates.
        ASSERT_EQ(seen.size(), 3u);
        for (const Time& d : seen)
            EXPECT_EQ(d.hour(), 10);
        std::vector<Time> back;
        downto(last, from, [&back](const Time& d) { back.push_back(d); });
        // downto yields the same dates as upto in reverse order.
        EXPECT_EQ(back, std::vector<Time>(seen.rbegin(), seen.rend()));
    }
    Time t = Time::local(2026, 5, 1, 10);
    int calls = 0;
    // Equal ends yield the start once.
    upto(t, t, [&calls](const Time&) { ++calls; });
    EXPECT_EQ(calls, 1);
    // A zero step yields only the start instead of looping forever, taking calls from 1 to 2.
    upto(t, delta(t, {.days = 5}), [&calls](const Time&) { ++calls; }, {.days = 0});
    EXPECT_EQ(calls, 2);
    // An end before the start yields nothing.
    upto(t, delta(t, {.days = -1}), [&calls](const Time&) { ++calls; });
    EXPECT_EQ(calls, 2);

    // By name: a block without parameters gets none, one with a parameter each date.
    int bare = 0;
    std::vector<Value> dates;
    Value start(t), end(delta(t, {.hours = 12}));
    // A 6-hour step over 12 hours yields at 0, 6 and 12 hours. A zero-parameter block receives no
    // arguments, so each call adds 0 + 1, giving 3.
    start.send(Symbol("upto"), {end, components({{"hours", 6}})},
               Value::block([&bare](qw::runtime::Args args) { bare += static_cast<int>(args.size()) + 1; return Value(); }, 0));
    EXPECT_EQ(bare, 3);
    // Without a step the walk goes by whole days, so from end back to a start only 12 hours
    // earlier yields end alone.
    end.send(Symbol("downto"), {start},
             Value::block([&dates](qw::runtime::Args args) { dates.push_back(args[0]); return Value(); }, 1));
    ASSERT_EQ(dates.size(), 1u);
    EXPECT_EQ(dates[0].asTime(), end.asTime());
    // Calling upto by name without a block raises NoMethodError.
    EXPECT_THROW(start.send(Symbol("upto"), {end}), qw::runtime::NoMethodError);
}

TEST_F(Calendar, FieldsWeeksMonthsAndYears)
{
    Time t = Time::local(2026, 1, 15, 13, 45, 7);  // a Thursday
    EXPECT_EQ(datetime_array(t), (std::array<int, 6> {2026, 1, 15, 13, 45, 7}));
    EXPECT_EQ(date_array(t), (std::array<int, 3> {2026, 1, 15}));
    EXPECT_EQ(time_array(t), (std::array<int, 3> {13, 45, 7}));
    EXPECT_EQ(start_of_month(t), Time::local(2026, 1, 1));
    EXPECT_EQ(days_in_month(t), 31);
    EXPECT_EQ(days_in_month(Time::local(2016, 2, 10)), 29);
    // Weeks start on Monday by default, and Jan 12 2026 is that Monday. Passing Sunday gives Jan
    // 11.
    EXPECT_EQ(start_of_week(t), Time::local(2026, 1, 12));
    EXPECT_EQ(start_of_week(t, qw::support::Weekday::sunday), Time::local(2026, 1, 11));
    EXPECT_EQ(era(t), 1);
    EXPECT_EQ(qw::conveniences::timezone(t).offset_at(t), t.utc_offset());
    // 2000 is a leap year because it is divisible by 400, while 1900 is not because it is a
    // century not divisible by 400.
    for (auto [year, days] : std::vector<std::pair<int, int>> {{2000, 366}, {2016, 366}, {1900, 365}, {2015, 365}})
        EXPECT_EQ(days_in_year(Time::local(year, 6, 1)), days) << year;
    EXPECT_TRUE(same_day(t, Time::local(2026, 1, 15, 23, 59)));
    // The same month and day in another year is not the same day.
    EXPECT_FALSE(same_day(t, Time::local(2025, 1, 15, 13)));

    Value v(t);
    // By name the week start is given as a capitalised weekday symbol.
    EXPECT_EQ(v.send(Symbol("start_of_week"), {Value::symbol("Sunday")}).asTime(), Time::local(2026, 1, 11));
    EXPECT_EQ(v.send(Symbol("start_of_week")).asTime(), Time::local(2026, 1, 12));
    EXPECT_EQ(v.send(Symbol("date_array")), Value::list({2026, 1, 15}));
    EXPECT_EQ(v.send(Symbol("same_day?"), {Value(Time::local(2026, 1, 15))}), Value(true));
    // A nil argument is sent date methods it lacks, which raises NoMethodError.
    EXPECT_THROW(v.send(Symbol("same_day?"), {Value()}), qw::runtime::NoMethodError);
    EXPECT_EQ(v.send(Symbol("leap_year?")), Value(false));
    // The zone object answers secondsFromGMTForDate:, which should match the time's own UTC
    // offset.
    EXPECT_EQ(v.send(Symbol("timezone")).send(Symbol("secondsFromGMTForDate:"), {v}), Value(t.utc_offset()));
}
