/*
 * Binds the time arithmetic into the runtime. register_duration creates CoreExt::Duration and its
 * methods, register_numbers adds unit and offset methods to Numeric and Integer, and register_time
 * adds moves, arithmetic and formats to Time. register_duration must run first, since it sets
 * duration_class, and DurationObject::make throws a TypeError until that is set. Values cross
 * between script and C++ through number_from, number_value and duration_in. A duration's parts
 * travel as a list of [unit symbol, amount] pairs.
 */
#include "lib/support/time/TimeRegistration.h"

#include "lib/support/core_ext/ObjectPredicates.h"
#include "lib/support/time/DurationObject.h"
#include "lib/support/time/TimeCalculations.h"
#include "lib/support/time/TimeValues.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::support {

using runtime::Call;
using runtime::Symbol;
using runtime::Time;
using runtime::Value;

namespace {

// Set by register_duration. It is read by classObject and by is_a?, which recognises the class
// itself as an argument.
runtime::Class* duration_class = nullptr;

// These names are also the symbols scripts use for units, both in parts lists and as advance keys.
// The trailing return covers a value outside the enumerators.
const char* unit_name(Duration::Unit unit)
{
    switch (unit) {
    case Duration::Unit::seconds:
        return "seconds";
    case Duration::Unit::days:
        return "days";
    case Duration::Unit::months:
        return "months";
    case Duration::Unit::years:
        return "years";
    }
    return "seconds";
}

// Matches a symbol's name against the four unit names. Any other name, such as "weeks", throws
// ArgumentError, and a non-symbol fails in asSymbol.
Duration::Unit unit_of(const Value& v)
{
    const std::string& name = v.asSymbol().name();
    for (auto u : {Duration::Unit::seconds, Duration::Unit::days, Duration::Unit::months, Duration::Unit::years})
        if (name == unit_name(u))
            return u;
    throw runtime::ArgumentError("unknown duration unit: " + name);
}

// Each part becomes [unit symbol, amount], and integer amounts stay integers: a part of 3 days
// gives [:days, 3].
Value parts_value(const Duration& d)
{
    Value list = Value::list();
    for (const auto& p : d.parts())
        list.asList().push(Value::list({Value::symbol(unit_name(p.unit)), number_value(p.amount)}));
    return list;
}

// The inverse of parts_value. A pair with other than two items throws, and the amount keeps its
// integer or float kind through number_from.
std::vector<Duration::Part> parts_of(const Value& v)
{
    std::vector<Duration::Part> parts;
    for (const Value& pair : v.asList()) {
        const auto& items = pair.asList();
        if (items.size() != 2)
            throw runtime::ArgumentError("a duration part is a unit and an amount");
        parts.push_back({unit_of(items[0]), number_from(items[1])});
    }
    return parts;
}

// Refers into the receiver's own duration, so value= and parts= change it in place.
Duration& self_duration(const Call& call)
{
    return call.selfAs<DurationObject>().duration();
}

// The parts applied one after another to whatever acts like a time or a date: a
// runtime time directly, anything else through its own `since` and `advance`.
Value sum(const Duration& d, int sign, const Value& time)
{
    // The time-or-date check runs on each part's current result. A non-time value whose since or
    // advance answers something that is not time-like therefore fails at the next part. An empty
    // parts list returns the argument unchecked.
    Value t = time;
    for (const auto& part : d.parts()) {
        if (!acts_like(t, Value::symbol("time")) && !acts_like(t, Value::symbol("date")))
            throw runtime::ArgumentError("expected a time or date, got " + time.inspect());
        // The sign turns since into ago, with each part's amount negated for -1.
        Number amount = part.amount * Number(sign);
        if (t.isTime()) {
            // Wraps the single part in a duration of value 0 and lets Duration::since make that
            // one calendar move.
            Duration one(0, {{part.unit, amount}});
            t = Value(one.since(t.asTime()));
        } else if (part.unit == Duration::Unit::seconds) {
            // Seconds go through the receiver's own since, and other units through advance with
            // one key, for example {days: -2}.
            t = t.send("since", {number_value(amount)});
        } else {
            t = t.send("advance", {Value::dictionary({{Value::symbol(unit_name(part.unit)), number_value(amount)}})});
        }
    }
    return t;
}

Value time_argument(const Call& call)
{
    call.expectArguments(0, 1);
    // With no argument the move starts from now.
    return call.args.empty() ? Value(Time::now()) : call.args[0];
}

void register_duration(runtime::Runtime& rt)
{
    rt.defineModule("CoreExt");
    auto& c = rt.defineClass("CoreExt::Duration", &rt.classNamed("BasicObject"));
    duration_class = &c;
    // Takes the value and a parts list, for example Duration.new(86400, [[:days, 1]]).
    c.defineClassMethod("new", [](const Call& call) {
        call.expectArguments(2);
        return DurationObject::make(Duration(number_from(call.args[0]), parts_of(call.args[1])));
    });
    // Answers whether the argument is a duration object; the receiver plays no part.
    c.defineClassMethod("===", [](const Call& call) {
        call.expectArguments(1);
        return Value(duration_in(call.args[0]) != nullptr);
    });

    c.define("value", [](const Call& call) { return number_value(self_duration(call).value()); });
    c.define("parts", [](const Call& call) { return parts_value(self_duration(call)); });
    // value= and parts= replace the field in place and answer the argument as given.
    c.define("value=", [](const Call& call) {
        self_duration(call).set_value(number_from(call.arg(0)));
        return call.arg(0);
    });
    c.define("parts=", [](const Call& call) {
        self_duration(call).set_parts(parts_of(call.arg(0)));
        return call.arg(0);
    });
    // A duration operand combines duration with duration. Any other operand must be a number and
    // is read through number_from.
    c.define("+", [](const Call& call) {
        call.expectArguments(1);
        if (auto* other = duration_in(call.args[0]))
            return DurationObject::make(self_duration(call) + other->duration());
        return DurationObject::make(self_duration(call) + number_from(call.args[0]));
    });
    c.define("-", [](const Call& call) {
        call.expectArguments(1);
        if (auto* other = duration_in(call.args[0]))
            return DurationObject::make(self_duration(call) - other->duration());
        return DurationObject::make(self_duration(call) - number_from(call.args[0]));
    });
    c.define("-@", [](const Call& call) { return DurationObject::make(-self_duration(call)); });
    // Compares values only, so durations with different parts are equal when their values match. A
    // non-duration argument is compared with the value as a number.
    c.define("==", [](const Call& call) {
        call.expectArguments(1);
        if (auto* other = duration_in(call.args[0]))
            return Value(other->duration().value() == self_duration(call).value());
        return Value(call.args[0] == number_value(self_duration(call).value()));
    });
    // When the argument is CoreExt::Duration itself the answer is true. Every other class question
    // goes to the value's number, so a duration with an integer value is_a? Integer.
    auto is_a = [](const Call& call) {
        call.expectArguments(1);
        if (call.args[0].isObject() && &call.args[0].asObject() == duration_class)
            return Value(true);
        return number_value(self_duration(call).value()).send("is_a?", call.args);
    };
    c.define("is_a?", is_a);
    c.define("kind_of?", is_a);
    // since and from_now apply the parts forward, and ago and until apply them backward, from the
    // argument or from now.
    auto since = [](const Call& call) { return sum(self_duration(call), 1, time_argument(call)); };
    auto ago = [](const Call& call) { return sum(self_duration(call), -1, time_argument(call)); };
    c.define("since", since);
    c.define("from_now", since);
    c.define("ago", ago);
    c.define("until", ago);
    c.define("inspect", [](const Call& call) { return Value(self_duration(call).inspect()); });
    // Accepts one optional argument without reading it.
    c.define("as_json", [](const Call& call) {
        call.expectArguments(0, 1);
        return Value(self_duration(call).as_json());
    });
    // Any message the class does not define goes to the value as a number, together with the
    // remaining arguments and the block. A duration therefore answers like its value.
    c.define(
        "method_missing",
        [](const Call& call) {
            call.expectAtLeast(1);
            Symbol name = call.args[0].asSymbol();
            return number_value(self_duration(call).value()).send(name, call.args.subspan(1), call.block);
        },
        runtime::Visibility::Private);
    // Keeps respond_to? in step with method_missing by asking the value's number, passing on the
    // include-private flag.
    c.define(
        "respond_to_missing?",
        [](const Call& call) {
            call.expectArguments(1, 2);
            bool include_private = call.args.size() > 1 && call.args[1].truthy();
            return Value(number_value(self_duration(call).value()).respondsTo(call.args[0].asSymbol(), include_private));
        },
        runtime::Visibility::Private);
}

void register_numbers(runtime::Runtime& rt)
{
    auto& numeric = rt.classNamed("Numeric");
    // Each plural unit name and its singular share one factory. The receiver is read as an integer
    // or a float, and the method takes no arguments.
    auto unit = [&numeric](std::initializer_list<const char*> names, Duration (*make)(Number)) {
        for (const char* name : names)
            numeric.define(name, [make](const Call& call) {
                call.expectArguments(0);
                return DurationObject::make(make(number_from(call.self)));
            });
    };
    unit({"seconds", "second"}, &seconds);
    unit({"minutes", "minute"}, &minutes);
    unit({"hours", "hour"}, &hours);
    unit({"days", "day"}, &days);
    unit({"weeks", "week"}, &weeks);
    unit({"fortnights", "fortnight"}, &fortnights);

    // months and years are defined only on Integer, and they take the receiver as an integer
    // count.
    auto& integer = rt.classNamed("Integer");
    for (const char* name : {"months", "month"})
        integer.define(name, [](const Call& call) { return DurationObject::make(months(call.self.asInteger())); });
    for (const char* name : {"years", "year"})
        integer.define(name, [](const Call& call) { return DurationObject::make(years(call.self.asInteger())); });

    // Number offsets move by plain elapsed seconds through plus_seconds, unlike a duration's
    // calendar move. The optional argument must be a time.
    auto ago = [](const Call& call) {
        call.expectArguments(0, 1);
        Time t = call.args.empty() ? Time::now() : call.args[0].asTime();
        return Value(plus_seconds(t, -number_from(call.self)));
    };
    auto since = [](const Call& call) {
        call.expectArguments(0, 1);
        Time t = call.args.empty() ? Time::now() : call.args[0].asTime();
        return Value(plus_seconds(t, number_from(call.self)));
    };
    numeric.define("ago", ago);
    numeric.define("until", ago);
    numeric.define("since", since);
    numeric.define("from_now", since);
}

void register_time(runtime::Runtime& rt)
{
    auto& time = rt.classNamed("Time");
    // Returns a reference into the receiver's own value.
    auto self_time = [](const Call& call) -> const Time& { return call.self.asTime(); };

    time.define("acts_like_time?", [](const Call&) { return Value(true); });
    time.define("to_time", [](const Call& call) { return call.self; });
    // A duration argument moves by its parts on the calendar, and any other argument is read as a
    // number of seconds.
    auto plus = [self_time](const Call& call) {
        call.expectArguments(1);
        if (auto* d = duration_in(call.args[0]))
            return Value(d->duration().since(self_time(call)));
        return Value(plus_seconds(self_time(call), number_from(call.args[0])));
    };
    time.define("+", plus);
    time.define("plus_with_duration", plus);
    time.define("since", plus);
    time.define("in", plus);
    // The checks run in this order: a duration, then a time, which gives the runtime's difference
    // of the two times, then a number of seconds.
    time.define("-", [self_time](const Call& call) {
        call.expectArguments(1);
        if (auto* d = duration_in(call.args[0]))
            return Value(d->duration().until(self_time(call)));
        if (call.args[0].isTime())
            return Value(self_time(call) - call.args[0].asTime());
        return Value(plus_seconds(self_time(call), -number_from(call.args[0])));
    });
    // Unlike Numeric's ago, this takes the amount as its argument and moves the receiver back by
    // it.
    time.define("ago", [self_time](const Call& call) {
        call.expectArguments(1);
        if (auto* d = duration_in(call.args[0]))
            return Value(d->duration().ago(self_time(call)));
        return Value(plus_seconds(self_time(call), -number_from(call.args[0])));
    });
    // A falsy argument is answered as is, so comparing with nil gives nil rather than false. Two
    // times compare to the second, each read in its own fields.
    time.define("==", [self_time](const Call& call) {
        call.expectArguments(1);
        const Value& other = call.args[0];
        if (!other.truthy())
            return other;
        if (!other.isTime())
            return Value(false);
        return Value(equal_to_second(self_time(call), other.asTime()));
    });
    time.define("advance", [self_time](const Call& call) {
        call.expectArguments(1);
        return Value(advance(self_time(call), advance_options(call.args[0])));
    });
    time.define("change", [self_time](const Call& call) {
        call.expectArguments(1);
        return Value(change(self_time(call), change_options(call.args[0])));
    });

    using Move = Time (*)(const Time&);
    // Each move is registered under every one of its aliases as a method that takes no arguments.
    const std::pair<std::vector<const char*>, Move> moves[] = {
        {{"beginning_of_day", "midnight", "at_midnight", "at_beginning_of_day"}, &beginning_of_day},
        {{"end_of_day", "at_end_of_day"}, &end_of_day},
        {{"beginning_of_hour", "at_beginning_of_hour"}, &beginning_of_hour},
        {{"end_of_hour", "at_end_of_hour"}, &end_of_hour},
        {{"beginning_of_minute", "at_beginning_of_minute"}, &beginning_of_minute},
        {{"end_of_minute", "at_end_of_minute"}, &end_of_minute},
    };
    for (const auto& [names, move] : moves)
        for (const char* name : names)
            time.define(name, [move, self_time](const Call& call) {
                call.expectArguments(0);
                return Value(move(self_time(call)));
            });
    time.define("seconds_since_midnight", [self_time](const Call& call) {
        return Value(seconds_since_midnight(self_time(call)));
    });
    time.define("seconds_until_end_of_day", [self_time](const Call& call) {
        return Value(seconds_until_end_of_day(self_time(call)));
    });
    auto formatted = [self_time](const Call& call) {
        call.expectArguments(0, 1);
        // The format is read as a symbol's name. With no argument, "default" gives the runtime's
        // own text.
        std::string format = call.args.empty() ? "default" : call.args[0].asSymbol().name();
        return Value(to_formatted_s(self_time(call), format));
    };
    time.define("to_formatted_s", formatted);
    time.define("to_s", formatted);
    time.define("to_default_s", [self_time](const Call& call) { return Value(to_default_s(self_time(call))); });
    time.defineClassMethod("days_in_month", [](const Call& call) {
        call.expectArguments(1, 2);
        // An absent year leaves days_in_month to use the current year. An invalid month answers an
        // empty Value.
        auto year = call.args.size() > 1 ? std::optional<int>(static_cast<int>(call.args[1].asInteger())) : std::nullopt;
        auto days = days_in_month(static_cast<int>(call.args[0].asInteger()), year);
        return days ? Value(*days) : Value();
    });
    time.defineClassMethod("current", [](const Call&) { return Value(current()); });
}

} // namespace

runtime::Class& DurationObject::classObject()
{
    // Throws until register_duration has run.
    if (!duration_class)
        throw runtime::TypeError("CoreExt::Duration is not registered");
    return *duration_class;
}

Value DurationObject::make(Duration d)
{
    return Value(std::make_shared<DurationObject>(classObject(), std::move(d)));
}

bool DurationObject::equals(const Object& other) const
{
    // Equal to another duration object when the values match, whatever their parts.
    auto* o = dynamic_cast<const DurationObject*>(&other);
    return o && o->duration_.value() == duration_.value();
}

std::size_t DurationObject::hashCode() const
{
    // Hashes the value as a number, which matches equals, since equals looks only at the value.
    return number_value(duration_.value()).hash();
}

void registerTimeOperations(runtime::Runtime& rt)
{
    // Must come first, because the number and time methods make duration objects through
    // duration_class.
    register_duration(rt);
    register_numbers(rt);
    register_time(rt);
}

} // namespace qw::support
