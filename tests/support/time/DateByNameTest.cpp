/*
 * Drives date and time navigation by name through the runtime, on a value built by the registered
 * Date class and on a local Time value. The fixture registers the library once, builds dates by
 * sending new to the Date constant, and reads each result's day and clock back by name, so a check
 * holds whichever native type answered. Other tests cover the class-level week setting and its
 * per-thread scope, refused week names, date arithmetic and comparison with times, string forms,
 * and today, past and future.
 */
#include <gtest/gtest.h>

#include <thread>

#include "lib/support/Registration.h"
#include "runtime/ArgumentError.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/Time.h"
#include "runtime/TypeError.h"
#include "support/TestValues.h"

using namespace qw::support::test;
using qw::runtime::Runtime;
using qw::runtime::Time;

namespace {

class DateByName : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qw::support::registerLibrary(); }

    // Resolved through the runtime's constants on each call.
    static Value date_class() { return Runtime::instance().resolveConstant("Date"); }
    // Year, month and day pass as integers in the argument list.
    static Value date(int y, int m, int d) { return date_class().send("new", {y, m, d}); }
    // "2014-3-5", read by name from a date or a time.
    static std::string day_of(const Value& v)
    {
        // Each part is written with toText, so there is no zero padding: March 5 reads 2014-3-5.
        return v.send("year").toText() + "-" + v.send("month").toText() + "-" + v.send("day").toText();
    }
    // Hours, minutes, seconds and nine-digit nanoseconds, so a start of day reads
    // 00:00:00.000000000.
    static std::string clock_of(const Time& t) { return t.strftime("%H:%M:%S.%N"); }
};

} // namespace

// Every navigation answers by name on a runtime date and on a runtime time, landing on
// the same day; a time is finished at the start or the end of that day, or keeps its clock.
TEST_F(DateByName, NavigationAnswersOnDatesAndTimes)
{
    // A time result is finished at the start of its day, at its last nanosecond, or keeps its
    // 14:30 clock.
    enum Finish { start, end, clock };
    struct Case {
        const char* name;
        std::vector<Value> args;
        const char* day;
        Finish finish;
    };
    // Many names come in pairs, an at_ form or a prev/last form, and each must land on the same
    // day as its partner.
    const Case cases[] = {
        {"yesterday", {}, "2014-3-4", clock},
        {"tomorrow", {}, "2014-3-6", clock},
        {"days_ago", {2}, "2014-3-3", clock},
        {"days_since", {2}, "2014-3-7", clock},
        {"weeks_ago", {1}, "2014-2-26", clock},
        {"weeks_since", {2}, "2014-3-19", clock},
        {"months_ago", {1}, "2014-2-5", clock},
        {"months_since", {10}, "2015-1-5", clock},
        {"years_ago", {2}, "2012-3-5", clock},
        {"years_since", {1}, "2015-3-5", clock},
        {"beginning_of_month", {}, "2014-3-1", start},
        {"at_beginning_of_month", {}, "2014-3-1", start},
        {"beginning_of_quarter", {}, "2014-1-1", start},
        {"at_beginning_of_quarter", {}, "2014-1-1", start},
        {"end_of_quarter", {}, "2014-3-31", end},
        {"at_end_of_quarter", {}, "2014-3-31", end},
        {"beginning_of_year", {}, "2014-1-1", start},
        {"at_beginning_of_year", {}, "2014-1-1", start},
        {"end_of_month", {}, "2014-3-31", end},
        {"at_end_of_month", {}, "2014-3-31", end},
        {"end_of_year", {}, "2014-12-31", end},
        {"at_end_of_year", {}, "2014-12-31", end},
        {"next_week", {}, "2014-3-10", start},
        {"next_week", {sym("friday")}, "2014-3-14", start},
        {"prev_week", {}, "2014-2-24", start},
        {"last_week", {sym("friday")}, "2014-2-28", start},
        {"next_month", {}, "2014-4-5", clock},
        {"next_quarter", {}, "2014-6-5", clock},
        {"next_year", {}, "2015-3-5", clock},
        {"prev_month", {}, "2014-2-5", clock},
        {"last_month", {}, "2014-2-5", clock},
        {"prev_quarter", {}, "2013-12-5", clock},
        {"last_quarter", {}, "2013-12-5", clock},
        {"prev_year", {}, "2013-3-5", clock},
        {"last_year", {}, "2013-3-5", clock},
        {"beginning_of_week", {}, "2014-3-3", start},
        {"at_beginning_of_week", {sym("sunday")}, "2014-3-2", start},
        {"end_of_week", {}, "2014-3-9", end},
        {"at_end_of_week", {sym("sunday")}, "2014-3-8", end},
        {"monday", {}, "2014-3-3", start},
        {"sunday", {}, "2014-3-9", end},
    };
    // The time is local, so day_of reads the local calendar day and compares it with the date's.
    const Value wednesday = date(2014, 3, 5);
    const Value afternoon(Time::local(2014, 3, 5, 14, 30));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value on_date = wednesday.send(c.name, qw::runtime::Args(c.args));
        // A date stays a Date after every navigation, including those that finish a time at the
        // start or end of its day.
        EXPECT_EQ(on_date.classOf().name(), "Date");
        EXPECT_EQ(day_of(on_date), c.day);
        Value on_time = afternoon.send(c.name, qw::runtime::Args(c.args));
        // ASSERT ends the case here if another kind answers, since asTime below needs a time.
        ASSERT_TRUE(on_time.isTime());
        EXPECT_EQ(day_of(on_time), c.day);
        EXPECT_EQ(clock_of(on_time.asTime()), c.finish == start ? "00:00:00.000000000"
                                              : c.finish == end ? "23:59:59.999999999"
                                                                : "14:30:00.000000000");
    }
}

TEST_F(DateByName, WeekStartsAndDayCounts)
{
    const Value sunday = date(2014, 3, 9);
    // Sunday is six days into a Monday week and zero into a Sunday week; a Wednesday is five days
    // into a week starting Friday.
    EXPECT_EQ(sunday.send("days_to_week_start"), Value(6));
    EXPECT_EQ(sunday.send("days_to_week_start", {sym("sunday")}), Value(0));
    EXPECT_EQ(date(2014, 3, 5).send("days_to_week_start"), Value(2));
    EXPECT_EQ(day_of(sunday.send("beginning_of_week")), "2014-3-3");
    EXPECT_EQ(day_of(sunday.send("end_of_week")), "2014-3-9");
    EXPECT_EQ(Value(Time::local(2014, 3, 5, 9)).send("days_to_week_start", {sym("friday")}), Value(5));

    // A day that is not in the week has no number to count with.
    EXPECT_THROW(sunday.send("days_to_week_start", {sym("someday")}), qw::runtime::TypeError);
    // Week days must be symbols: the unknown symbol and the text friday both raise TypeError.
    EXPECT_THROW(sunday.send("next_week", {Value("friday")}), qw::runtime::TypeError);
    // Each day symbol maps to its distance from Monday.
    EXPECT_EQ(Runtime::instance().resolveConstant("Date::DAYS_INTO_WEEK").inspect(),
              "{monday: 0, tuesday: 1, wednesday: 2, thursday: 3, friday: 4, saturday: 5, sunday: 6}");

    // A thread that starts its weeks on Sunday navigates by that, and only that thread.
    std::thread([&] {
        // The setter answers the symbol it stored, and the setting lives in this new thread only.
        EXPECT_EQ(date_class().send("beginning_of_week=", {sym("sunday")}), sym("sunday"));
        EXPECT_EQ(date_class().send("beginning_of_week"), sym("sunday"));
        // With Sunday weeks, next_week from Wednesday lands on Sunday March 9, an explicit monday
        // still gives March 10, and March 9 is zero days into its week.
        EXPECT_EQ(day_of(date(2014, 3, 5).send("next_week")), "2014-3-9");
        EXPECT_EQ(day_of(date(2014, 3, 5).send("next_week", {sym("monday")})), "2014-3-10");
        EXPECT_EQ(date(2014, 3, 9).send("days_to_week_start"), Value(0));
    }).join();
    // Back on the test's own thread, the week still starts on Monday.
    EXPECT_EQ(date_class().send("beginning_of_week"), sym("monday"));
}

// The class-level week setting checks what it is given; nothing is stored on refusal.
TEST_F(DateByName, WeekSettingAndLeapYears)
{
    const Value d = date_class();
    // A valid day symbol is answered unchanged.
    EXPECT_EQ(d.send("find_beginning_of_week!", {sym("friday")}), sym("friday"));
    struct Refused {
        Value given;
        const char* message;
    };
    // Only symbols naming a day pass; text and nil are refused. The message appends the given
    // value's text form, which is empty for nil.
    const Refused refused[] = {
        {sym("someday"), "Invalid beginning of week: someday"},
        {Value("monday"), "Invalid beginning of week: monday"},
        {Value(), "Invalid beginning of week: "},
    };
    for (const Refused& r : refused) {
        EXPECT_EQ(messageOf<qw::runtime::ArgumentError>([&] { d.send("find_beginning_of_week!", {r.given}); }), r.message);
        EXPECT_EQ(messageOf<qw::runtime::ArgumentError>([&] { d.send("beginning_of_week=", {r.given}); }), r.message);
    }
    // After every refusal the setting is still Monday.
    EXPECT_EQ(d.send("beginning_of_week"), sym("monday"));

    // The class default starts as nil. Once set, it is what a fresh thread with no setting of its
    // own answers, and setting it back to nil returns the answer to Monday.
    EXPECT_TRUE(d.send("beginning_of_week_default").isNil());
    d.send("beginning_of_week_default=", {sym("wednesday")});
    std::thread([&] { EXPECT_EQ(d.send("beginning_of_week"), sym("wednesday")); }).join();
    d.send("beginning_of_week_default=", {Value()});
    EXPECT_EQ(d.send("beginning_of_week"), sym("monday"));

    // Century years are leap only when divisible by 400, so 1900 and 2100 are not, but 2000 and
    // 2400 are.
    const std::pair<int, bool> years[] = {{1900, false}, {2100, false}, {2000, true}, {2012, true}, {2400, true}, {2013, false}};
    for (auto [year, leap] : years)
        EXPECT_EQ(d.send("gregorian_leap?", {year}), Value(leap)) << year;
}

TEST_F(DateByName, DatesMoveCompareAndWriteThemselves)
{
    const Value mar5 = date(2014, 3, 5);
    // to_s writes no padding and the db format pads month and day. An unknown format name falls
    // back to the plain form.
    EXPECT_EQ(mar5.send("to_s").asText(), "2014-3-5");
    EXPECT_EQ(mar5.toText(), "2014-3-5");
    EXPECT_EQ(mar5.send("to_s", {sym("db")}).asText(), "2014-03-05");
    EXPECT_EQ(mar5.send("to_formatted_s", {sym("long_ordinal")}).asText(), "March 5th, 2014");
    EXPECT_EQ(mar5.send("to_formatted_s", {sym("no_such_format")}).asText(), "2014-3-5");
    EXPECT_EQ(mar5.send("to_default_s").asText(), "2014-3-5");
    // inspect gives weekday, padded day, month and year. default_inspect gives the object form,
    // whose @value holds the day's midnight UTC.
    EXPECT_EQ(mar5.send("inspect").asText(), "Wed, 05 Mar 2014");
    EXPECT_EQ(mar5.send("readable_inspect").asText(), "Wed, 05 Mar 2014");
    EXPECT_EQ(mar5.send("default_inspect").asText().substr(0, 9), "#<Date:0x");
    EXPECT_NE(mar5.send("default_inspect").asText().find("@value=2014-03-05 00:00:00 UTC"), std::string::npos)
        << mar5.send("default_inspect").asText();
    EXPECT_EQ(mar5.send("acts_like_date?"), Value(true));

    // Each move must answer a Date on the day given.
    const std::pair<Value, const char*> moves[] = {
        {date(2014, 2, 28).send("succ"), "2014-3-1"},
        {date(2014, 3, 1).send("+", {-1}), "2014-2-28"},
        {date(2014, 3, 1).send("+", {1.5}), "2014-3-2"},
        {date(2014, 3, 1).send("-", {1}), "2014-2-28"},
        {date(2014, 1, 31).send(">>", {1}), "2014-2-28"},
        {date(2014, 1, 15).send("<<", {1}), "2013-12-15"},
        {date(2014, 1, 31).send("advance", {dict({{sym("months"), 1}, {sym("days"), 1}})}), "2014-3-1"},
        {date(2016, 2, 29).send("advance", {dict({{sym("years"), 1}})}), "2017-2-28"},
        {mar5.send("advance", {dict({{sym("hours"), 5}})}), "2014-3-5"},
        {mar5.send("change", {dict({{sym("day"), 1}})}), "2014-3-1"},
        {date(2014, 1, 31).send("+", {Value(1).send("month")}), "2014-2-28"},
        {date(2014, 3, 31).send("-", {Value(1).send("month")}), "2014-2-28"},
        {Value(1).send("month").send("since", {date(2014, 1, 31)}), "2014-2-28"},
        {date(2014, 3, 1).send("plus_without_duration", {1}), "2014-3-2"},
    };
    for (const auto& [moved, day] : moves) {
        EXPECT_EQ(moved.classOf().name(), "Date") << day;
        EXPECT_EQ(day_of(moved), day);
    }
    // A part in seconds turns the date into a time.
    EXPECT_EQ(date(2014, 1, 31).send("+", {Value(1).send("hour")}), Value(Time::utc(2014, 1, 31, 1)));
    // since, in and ago count seconds from the date's midnight and answer a UTC time, so 60
    // seconds ago is 23:59 the day before.
    EXPECT_EQ(mar5.send("since", {3600}), Value(Time::utc(2014, 3, 5, 1)));
    EXPECT_EQ(mar5.send("in", {Value(2).send("hours")}), Value(Time::utc(2014, 3, 5, 2)));
    EXPECT_EQ(mar5.send("ago", {60}), Value(Time::utc(2014, 3, 4, 23, 59)));
    // midnight, at_end_of_day and to_time give UTC times, and to_date on a date answers the same
    // object.
    EXPECT_EQ(mar5.send("midnight"), Value(Time::utc(2014, 3, 5)));
    EXPECT_EQ(mar5.send("at_end_of_day"), Value(Time::utc(2014, 3, 5, 23, 59, 59, 999'999'999)));
    EXPECT_EQ(mar5.send("to_time"), Value(Time::utc(2014, 3, 5)));
    EXPECT_TRUE(mar5.send("to_date").identical(mar5));

    // A date minus a date counts days as a floating value. A date minus a time counts seconds:
    // 43200 for the 12 hours from noon on February 28 to midnight on March 1.
    EXPECT_EQ(date(2014, 3, 1).send("-", {date(2014, 2, 1)}), Value(28.0));
    EXPECT_EQ(date(2014, 3, 1).send("-", {Value(Time::utc(2014, 2, 28, 12))}), Value(43200.0));
    EXPECT_EQ(mar5.send("==", {date(2014, 3, 5)}), Value(true));
    EXPECT_EQ(mar5, date(2014, 3, 5));
    // A date equals a time on the same day whatever its clock, and comparing with text raises
    // NoMethodError.
    EXPECT_EQ(mar5.send("==", {Value(Time::utc(2014, 3, 5, 18))}), Value(true));
    EXPECT_EQ(mar5.send("==", {date(2014, 3, 6)}), Value(false));
    EXPECT_THROW(mar5.send("==", {Value("2014-3-5")}), qw::runtime::NoMethodError);
    EXPECT_EQ(mar5.send("<", {date(2014, 3, 6)}), Value(true));
    EXPECT_EQ(mar5.send(">=", {Value(Time::utc(2014, 3, 5))}), Value(true));
    // <=> answers 1 when the receiver is later, and wday counts from Sunday as 0, so Wednesday is
    // 3.
    EXPECT_EQ(mar5.send("<=>", {date(2014, 3, 4)}), Value(1));
    EXPECT_EQ(mar5.send("wday"), Value(3));
    EXPECT_EQ(mar5.send("strftime", {"%d.%m."}).asText(), "05.03.");

    // A time reads its own date, and dates act like dates, not like times.
    EXPECT_EQ(day_of(Value(Time::utc(2014, 3, 5, 23)).send("to_date")), "2014-3-5");
    EXPECT_EQ(mar5.send("acts_like?", {sym("date")}), Value(true));
    EXPECT_EQ(mar5.send("acts_like?", {sym("time")}), Value(false));
}

TEST_F(DateByName, TodayPastAndFuture)
{
    // today reads the real clock, so these checks use the current day and dates far from it.
    const Value today = date_class().send("today");
    EXPECT_EQ(today.send("today?"), Value(true));
    EXPECT_EQ(date_class().send("yesterday").send("today?"), Value(false));
    EXPECT_EQ(day_of(date_class().send("tomorrow")), day_of(today.send("tomorrow")));
    EXPECT_EQ(date(2014, 3, 5).send("past?"), Value(true));
    EXPECT_EQ(date(2200, 3, 5).send("future?"), Value(true));
    const Value now(Time::now());
    EXPECT_EQ(now.send("today?"), Value(true));
    // A 2014 time is not today.
    EXPECT_EQ(Value(Time::utc(2014, 3, 5)).send("today?"), Value(false));
    EXPECT_EQ(now.send("days_ago", {1}).send("past?"), Value(true));
    EXPECT_EQ(now.send("days_since", {1}).send("future?"), Value(true));

    // The helpers that finish a result are the module's own: private, answered through send.
    EXPECT_THROW(now.publicSend("first_hour", {}, Value::block([](qw::runtime::Args) { return Value(); })),
                 qw::runtime::NoMethodError);
    const Value afternoon(Time::local(2014, 3, 5, 14, 30));
    // The block answers the receiver's time; first_hour moves that answer to the start of its day
    // and last_hour to its last nanosecond.
    Value block = Value::block([&](qw::runtime::Args) { return afternoon; });
    EXPECT_EQ(afternoon.send("first_hour", {}, block), Value(Time::local(2014, 3, 5)));
    EXPECT_EQ(afternoon.send("last_hour", {}, block), Value(Time::local(2014, 3, 5, 23, 59, 59, 999'999'999)));
    // On a date, the block's answer comes back unchanged, here 7.
    EXPECT_EQ(date(2014, 3, 5).send("first_hour", {}, Value::block([](qw::runtime::Args) { return Value(7); })), Value(7));
    EXPECT_EQ(date(2014, 3, 5).send("days_span", {sym("sunday")}), Value(6));
}
