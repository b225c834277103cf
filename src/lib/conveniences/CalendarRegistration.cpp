/*
 * Binds the calendar queries and the text readers of dates and zones into the runtime as methods
 * on Time, String and Integer and as module functions of Garnish::DateParser. Each registered
 * lambda unpacks its Call (receiver, arguments, block), checks the argument count, calls a plain
 * function from CalendarQueries, DateDelta or DatesFromText, and wraps the result back into a
 * Value, turning an empty optional into nil. Many operations are defined twice, with and without a
 * trailing colon, so both spellings reach one function.
 */
#include "lib/conveniences/CalendarRegistration.h"

#include <cctype>
#include <string>

#include "lib/conveniences/CalendarQueries.h"
#include "lib/conveniences/DateDelta.h"
#include "lib/conveniences/DatesFromText.h"
#include "lib/conveniences/Garnish.h"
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
    // The function is copied for the plain name and only then moved into the colon form, so this
    // order matters.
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

// With no argument or nil the week start in force is used; a symbol or text is lower-cased first,
// so :Monday and "MONDAY" both become "monday" before the lookup.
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
    // A second argument is a dictionary of delta components; otherwise the step is one day forward
    // for upto and one day back for downto.
    DeltaComponents step = call.args.size() > 1 ? delta_components(call.args[1].asDictionary())
                                                : DeltaComponents {.days = up ? 1.0 : -1.0};
    Value block = call.block;
    // The block's arity is checked for each date: a block of arity 0 is called bare, any other
    // arity gets the date as its one argument.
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
    // A Time argument is read directly; any other value is asked by message for day, month, year
    // or era, so same_day? works with any object that answers them. Any name other than day, month
    // and year falls to era.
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
    // timezone and timeZone are aliases for one operation, each returning the zone as a runtime
    // object.
    for (const char* name : {"timezone", "timeZone"})
        time.define(name, [self_time](const Call& call) { return platform::timeZoneValue(timezone(self_time(call))); });
    time.define("era", [self_time](const Call& call) { return Value(era(self_time(call))); });
    both(time, "same_day?", [](const Call& call) {
        call.expectArguments(1);
        // Fields are compared in order and the first mismatch answers false; the receiver is read
        // through field as well, so both sides follow the same rules.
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

void registerDatesFromText(runtime::Runtime& rt)
{
    // Readers answer an empty optional for text they cannot read; these turn that into nil.
    auto optionalTime = [](const std::optional<Time>& t) { return t ? Value(*t) : Value(); };
    auto optionalZone = [](const std::optional<platform::TimeZone>& z) {
        return z ? platform::timeZoneValue(*z) : Value();
    };
    // Checks for exactly one argument and returns its text, shared by every reader that takes a
    // string.
    auto text = [](const Call& call) -> const std::string& {
        call.expectArguments(1);
        return call.args[0].asText();
    };

    auto& string = rt.classNamed("String");
    string.define("nsdate", [optionalTime](const Call& call) { return optionalTime(nsdate(call.self.asText())); });
    string.define("nstimezone", [optionalZone](const Call& call) { return optionalZone(nstimezone(call.self.asText())); });
    rt.classNamed("Integer").define("nstimezone", [optionalZone](const Call& call) {
        return optionalZone(nstimezone(call.self.asInteger()));
    });

    auto& time = rt.classNamed("Time");
    using Reader = std::optional<Time> (*)(std::string_view);
    // The three Time readers share one signature, so a table of function pointers registers each
    // as a class method under its name and its colon form.
    const std::pair<const char*, Reader> readers[] = {
        {"iso8601", &time_iso8601},
        {"iso8601_with_timezone", &time_iso8601_with_timezone},
        {"iso8601_with_fractional_seconds", &time_iso8601_with_fractional_seconds},
    };
    for (const auto& [name, reader] : readers)
        for (const std::string& n : {std::string(name), std::string(name) + ":"})
            time.defineClassMethod(Symbol(n), [reader, text, optionalTime](const Call& call) {
                return optionalTime(reader(text(call)));
            });

    auto& parser = rt.defineModule("Garnish::DateParser");
    // Captures the module by reference; the lambda is used only while this function runs.
    auto function = [&parser](const std::string& name, runtime::MethodFunction fn) {
        parser.defineClassMethod(Symbol(name), fn);
        parser.defineClassMethod(Symbol(name + ":"), fn);
    };
    function("parse_date", [text, optionalTime](const Call& call) { return optionalTime(parse_date(text(call))); });
    function("iso8601", [text, optionalTime](const Call& call) { return optionalTime(iso8601(text(call))); });
    function("parse_time_zone", [text, optionalZone](const Call& call) { return optionalZone(parse_time_zone(text(call))); });
    function("parse_duration", [text](const Call& call) {
        auto seconds = parse_duration(text(call));
        // A duration is a number of seconds; unparsable text gives nil.
        return seconds ? Value(*seconds) : Value();
    });
}

} // namespace qw::conveniences
