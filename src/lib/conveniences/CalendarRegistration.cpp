#include "lib/conveniences/CalendarRegistration.h"

#include <cctype>
#include <string>

#include "lib/conveniences/CalendarQueries.h"
#include "lib/conveniences/DateDelta.h"
#include "lib/support/time/Date.h"
#include "platform/dates/TimeZoneObject.h"
#include "runtime/Call.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::conveniences {

using runtime::Call;
using runtime::Symbol;
using runtime::Time;
using runtime::Value;

namespace {

// Registers an operation under its name with and without the trailing colon.
void both(runtime::Class& c, const std::string& name, runtime::MethodFunction fn)
{
    c.define(Symbol(name), fn);
    c.define(Symbol(name + ":"), std::move(fn));
}

template <std::size_t N>
Value listOf(const std::array<int, N>& numbers)
{
    Value list = Value::list();
    for (int n : numbers)
        list.asList().push(Value(n));
    return list;
}

std::optional<support::Weekday> weekdayArgument(const Call& call)
{
    call.expectArguments(0, 1);
    if (call.args.empty() || call.args[0].isNil())
        return std::nullopt;
    const Value& v = call.args[0];
    std::string name = v.isSymbol() ? v.asSymbol().name() : v.asText();
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return support::Date::find_beginning_of_week(name);
}

// Walks with the block: called without arguments when it declares none. Without a
// block the walk fails on its first date, when it asks the block for its arity.
void walk(const Call& call, bool up)
{
    call.expectArguments(1, 2);
    const Time& from = call.self.asTime();
    const Time& last = call.args[0].asTime();
    DeltaComponents step = call.args.size() > 1 ? delta_components(call.args[1].asDictionary())
                                                : DeltaComponents {.days = up ? 1.0 : -1.0};
    Value block = call.block;
    auto each = [&block](const Time& d) {
        if (!block.isBlock())
            block.publicSend(Symbol("arity"));
        if (block.asBlock().arity() == 0)
            block.call({});
        else
            block.call({Value(d)});
    };
    if (up)
        upto(from, last, each, step);
    else
        downto(from, last, each, step);
}

int field(const Value& date, const char* name)
{
    if (date.isTime()) {
        const Time& t = date.asTime();
        std::string_view n(name);
        if (n == "day")
            return t.day();
        if (n == "month")
            return t.month();
        if (n == "year")
            return t.year();
        return era(t);
    }
    return static_cast<int>(date.publicSend(Symbol(name)).asInteger());
}

} // namespace

void registerCalendarOperations(runtime::Runtime& rt)
{
    auto& time = rt.classNamed("Time");
    auto self_time = [](const Call& call) -> const Time& { return call.self.asTime(); };

    time.defineClassMethod("now", [](const Call&) { return Value(Time::now()); });
    time.defineClassMethod("today", [](const Call&) { return Value(today()); });
    time.defineClassMethod("tomorrow", [](const Call&) { return Value(tomorrow()); });
    time.defineClassMethod("yesterday", [](const Call&) { return Value(yesterday()); });

    both(time, "upto", [](const Call& call) {
        walk(call, true);
        return Value();
    });
    both(time, "downto", [](const Call& call) {
        walk(call, false);
        return Value();
    });
    both(time, "delta", [self_time](const Call& call) {
        call.expectArguments(1);
        return Value(delta(self_time(call), call.args[0].asDictionary()));
    });
    for (const char* name : {"timezone", "timeZone"})
        time.define(name, [self_time](const Call& call) { return platform::timeZoneValue(timezone(self_time(call))); });
    time.define("era", [self_time](const Call& call) { return Value(era(self_time(call))); });
    both(time, "same_day?", [](const Call& call) {
        call.expectArguments(1);
        for (const char* name : {"day", "month", "year", "era"})
            if (field(call.args[0], name) != field(call.self, name))
                return Value(false);
        return Value(true);
    });
    time.define("leap_year?", [self_time](const Call& call) { return Value(leap_year(self_time(call))); });
    time.define("date_array", [self_time](const Call& call) { return listOf(date_array(self_time(call))); });
    time.define("time_array", [self_time](const Call& call) { return listOf(time_array(self_time(call))); });
    time.define("datetime_array", [self_time](const Call& call) { return listOf(datetime_array(self_time(call))); });
    time.define("start_of_day", [self_time](const Call& call) { return Value(start_of_day(self_time(call))); });
    both(time, "start_of_week", [self_time](const Call& call) {
        return Value(start_of_week(self_time(call), weekdayArgument(call)));
    });
    time.define("start_of_month", [self_time](const Call& call) { return Value(start_of_month(self_time(call))); });
    time.define("days_in_month", [self_time](const Call& call) { return Value(days_in_month(self_time(call))); });
    time.define("days_in_year", [self_time](const Call& call) { return Value(days_in_year(self_time(call))); });
}

} // namespace qw::conveniences
