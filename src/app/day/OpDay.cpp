// The day side of the settings object: day queries, the day end, the do-not-show time,
// the planning seconds and the statistics text.
#include "app/day/Op.h"

#include <algorithm>

#include "app/day/PlanningStat.h"
#include "app/day/RecordSupport.h"
#include "app/day/Task.h"
#include "app/day/WorkSession.h"
#include "lib/conveniences/DateText.h"
#include "lib/model/Record.h"
#include "lib/support/time/Date.h"
#include "lib/support/time/DateAndTimeCalculations.h"
#include "platform/foundation/Clock.h"
#include "runtime/Time.h"

namespace qw::app {

using runtime::Value;

namespace {

using qw::runtime::sym;

std::string day_text(const runtime::Time& time)
{
    // The "ymd" format, which the header gives as yyyy-MM-dd in local time.
    return conveniences::string_with_format(time, runtime::Symbol("ymd"));
}

} // namespace

std::string Op::today()
{
    return day_text(runtime::Time::now());
}

std::string Op::tomorrow()
{
    // The next calendar day of the local date, counted on the calendar rather than as
    // 86,400 seconds, which land on the same day in the first hour of a 25-hour day.
    const runtime::Time now = runtime::Time::now();
    // Built from the local year, month and day of now, so the time of day plays no part.
    const support::Date next = support::Date(now.year(), now.month(), now.day()) + 1;
    return next.strftime("%Y-%m-%d");
}

std::string Op::yesterday()
{
    const runtime::Time now = runtime::Time::now();
    const support::Date previous = support::Date(now.year(), now.month(), now.day()) - 1;
    return previous.strftime("%Y-%m-%d");
}

std::string Op::dayText(const runtime::Time& time)
{
    return day_text(time);
}

runtime::Time Op::nextDay(const runtime::Time& time)
{
    return support::days_since(time.localtime(), 1);
}

runtime::Time Op::previousDay(const runtime::Time& time)
{
    return support::days_ago(time.localtime(), 1);
}

model::SQLScope Op::getTasksForDay(std::optional<std::string> day, std::optional<std::string> status) const
{
    model::SQLScope scope
        = Task::model().order(sym("ordr")).where({ Value::dictionary({ { sym("day"), Value(day ? *day : today()) } }) });
    if (status)
        scope = scope.where({ Value::dictionary({ { sym("status"), Value(*status) } }) });
    return scope;
}

model::SQLScope Op::getTasksForTomorrow() const
{
    return getTasksForDay(tomorrow());
}

double Op::getDayEnd() const
{
    const runtime::Time now = runtime::Time::now();
    // The stored 12-hour setting becomes a 24-hour time of today: 11 pm gives 23:00, 9 am 09:00,
    // 12 pm 12:00 and 12 am 23:59:59.
    std::int64_t hour = integer_value(setting("dayend_hour"));
    std::int64_t minute = integer_value(setting("dayend_minute"));
    std::int64_t second = 0;
    const bool pm = setting("dayend_ampm") == Value("pm");
    if (hour == 12) {
        // 12 pm is noon; 12 am, midnight at the end of the day, is the last second of
        // today, so that the day end stays within the day it ends.
        if (!pm) {
            hour = 23;
            minute = 59;
            second = 59;
        }
    } else if (pm && hour >= 1 && hour <= 11) {
        hour += 12;
    }
    const auto end = conveniences::from_components({ { "year", now.year() }, { "month", now.month() }, { "day", now.day() },
        { "hour", hour }, { "minute", minute }, { "second", second } });
    // When the components cannot make a time, the current instant serves as the day end.
    return end ? end->to_f() : now.to_f();
}

std::string Op::getDayEndText() const
{
    return day_text(runtime::Time::at(getDayEnd()));
}

bool Op::isAtEndOfDay() const
{
    // Strictly after: at the day end's own instant the day has not yet ended.
    return runtime::Time::now().to_f() > getDayEnd();
}

double Op::dontShowUntilTomorrow()
{
    // Today's day end, even when it has already passed; the hold is then over at once.
    const double end = getDayEnd();
    setDontShowUntil(end);
    return end;
}

double Op::dontShowFor(double seconds)
{
    // Reads the elapsed-time clock, which changes to the wall clock do not move, under the same
    // lock as the readers.
    std::lock_guard lock(dont_show_mutex_);
    const double until = platform::Clock::current().elapsed_seconds() + seconds;
    // Only a later end replaces the current one: asking for 600 seconds and then 300 keeps the
    // 600-second end; the time of day set before is kept too.
    if (!dont_show_for_until_ || *dont_show_for_until_ < until)
        dont_show_for_until_ = until;
    return dontShowUntilLocked();
}

void Op::setDontShowUntil(double seconds)
{
    std::lock_guard lock(dont_show_mutex_);
    dont_show_until_ = seconds;
    // Dropping the duration means a later dontShowFor starts from no duration at all.
    dont_show_for_until_.reset();
}

double Op::dontShowUntil() const
{
    std::lock_guard lock(dont_show_mutex_);
    return dontShowUntilLocked();
}

double Op::dontShowUntilLocked() const
{
    if (!dont_show_for_until_)
        return dont_show_until_;
    // Turns the elapsed-clock end into a wall-clock instant by adding the time still left to now:
    // 120 seconds left gives now + 120, and a spent duration lands in the past.
    const double wall = runtime::Time::now().to_f() + (*dont_show_for_until_ - platform::Clock::current().elapsed_seconds());
    return std::max(dont_show_until_, wall);
}

bool Op::dontShowNow() const
{
    std::lock_guard lock(dont_show_mutex_);
    // The duration holds up to and including its end; after it, only the wall-clock time of day
    // decides.
    if (dont_show_for_until_ && platform::Clock::current().elapsed_seconds() <= *dont_show_for_until_)
        return true;
    return doneForTheDayHoldsLocked();
}

bool Op::doneForTheDayHolds() const
{
    std::lock_guard lock(dont_show_mutex_);
    return doneForTheDayHoldsLocked();
}

// Inclusive; with 0 meaning none, any current time is past it, so there is no hold.
bool Op::doneForTheDayHoldsLocked() const { return runtime::Time::now().to_f() <= dont_show_until_; }

bool Op::trackAnotherSecondPlanning(const std::string& day, std::int64_t seconds)
{
    // One row per day: the first row of the day gains the seconds, or a new row starts with them.
    Value row = PlanningStat::model().where({ Value::dictionary({ { sym("day"), Value(day) } }) }).first();
    if (row.isNil()) {
        row = PlanningStat::model().create_record(Value::dictionary({ { sym("day"), Value(day) }, { sym("time_planning"), seconds } }));
    } else {
        auto& stat = row.as<model::Record>();
        stat.set_attr("time_planning", integer_value(stat.get_attr("time_planning")) + seconds);
    }
    return row.as<model::Record>().save();
}

std::string Op::durationText(std::int64_t seconds)
{
    // Above 60 seconds the count is whole minutes, rounded down: 125 gives "2 minutes", while 60
    // stays "60 seconds".
    if (seconds > 60) {
        const std::int64_t minutes = seconds / 60;
        return std::to_string(minutes) + (minutes > 1 ? " minutes" : " minute");
    }
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

std::string Op::dailyStatsString() const
{
    const std::string day = today();

    std::string planning;
    Value stat = PlanningStat::model().where({ Value::dictionary({ { sym("day"), Value(day) } }) }).first();
    if (!stat.isNil()) {
        const std::int64_t seconds = integer_value(stat.as<model::Record>().get_attr("time_planning"));
        // No row or zero seconds means the day counts as unplanned, and nothing else is reported.
        if (seconds > 0)
            planning = "You've invested " + durationText(seconds) + " planning.";
    }
    if (planning.empty())
        return "You haven't planned today yet.";

    std::int64_t sessions = 0;
    std::int64_t worked = 0;
    std::int64_t ratings = 0;
    WorkSession::model()
        .where({ Value::dictionary({ { sym("stamp"), Value::dictionary({ { sym("like"), Value(day + "%") } }) } }) })
        .each([&](const Value& session) {
            auto& record = session.as<model::Record>();
            ++sessions;
            worked += integer_value(record.get_attr("completed_duration"));
            ratings += integer_value(record.get_attr("rating"));
        });
    if (sessions == 0)
        return planning + "\n\nYou haven't done a work session yet.";

    std::string text = planning + "\n\nYou've worked for " + durationText(worked) + " over "
        + (sessions == 1 ? std::string("1 session") : std::to_string(sessions) + " sessions") + ".";
    // Integer mean of the ratings, rounded toward zero: ratings 80 and 91 over 2 sessions give 85.
    const std::int64_t effectiveness = ratings / sessions;
    if (effectiveness > 0)
        text += "\n\nYour effectiveness is at " + std::to_string(effectiveness) + "% today";
    // Ends with two line breaks whether or not the effectiveness line was added.
    return text + "\n\n";
}

} // namespace qw::app
