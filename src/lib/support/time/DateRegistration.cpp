/*
 * Binds the calendar date operations into the runtime. `registerDateOperations` creates the
 * DateAndTime::Calculations module and fills it with relative navigation that works on a time or a
 * date receiver, then includes it into both Date and Time. The anonymous-namespace helpers convert
 * between runtime values and the support types: `date_of` unwraps a DateObject, the `value_of`
 * overloads wrap results back, and `time_of` turns any comparison argument into a time. Date's
 * class methods read and set the week-start setting kept by Date. Its instance methods reach the
 * receiver's date through `self_date` and wrap each result afresh.
 */
#include "lib/support/time/DateRegistration.h"

#include <variant>

#include "lib/support/time/DateAndTimeCalculations.h"
#include "lib/support/time/DateObject.h"
#include "lib/support/time/DurationObject.h"
#include "lib/support/time/TimeCalculations.h"
#include "lib/support/time/TimeValues.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::support {

using runtime::Call;
using runtime::Symbol;
using runtime::Time;
using runtime::Value;

namespace {

const Date& date_of(const Value& v)
{
    // Reached only when the value is already known to be a date; `navigate` tests for a time
    // first, so a Time receiver never gets here.
    return v.as<DateObject>().date();
}

Value value_of(const Date& d)
{
    return DateObject::make(d);
}

Value value_of(const Time& t)
{
    return Value(t);
}

Value value_of(const DateOrTime& r)
{
    // Visits the variant, so a date result becomes a new DateObject and a time result a plain time
    // value. This serves operations whose date may turn into a time once seconds are applied.
    return std::visit([](const auto& x) { return value_of(x); }, r);
}

Value value_of(bool b)
{
    return Value(b);
}

Value value_of(int n)
{
    return Value(n);
}

// What a date compares with: a date's held time, a time, or what `to_time` answers.
Time time_of(const Value& v)
{
    // Tests run in order: a time is taken as is, a DateObject goes through its date's `to_time`,
    // and only then is the object sent `to_time`.
    if (v.isTime())
        return v.asTime();
    if (auto d = v.pointerAs<DateObject>())
        return d->date().to_time();
    // Any other object is asked publicly for `to_time`, and its answer is read as a time.
    return v.publicSend(Symbol("to_time")).asTime();
}

Value day_symbol(Weekday day)
{
    return Value::symbol(weekday_name(day));
}

// A week day given by its symbol. Any other value has no number in the week, and
// counting days with it fails as arithmetic with nothing does.
Weekday weekday_of(const Value& v)
{
    if (v.isSymbol())
        if (auto d = weekday_from_name(v.asSymbol().name()))
            return *d;
    throw runtime::TypeError("nil can't be coerced into Integer");
}

// The optional week-day argument; absent, the week start of the moment is used.
std::optional<Weekday> optional_weekday(const Call& call)
{
    // Accepts zero or one argument, so extra arguments fail here before any navigation runs.
    call.expectArguments(0, 1);
    if (call.args.empty())
        return std::nullopt;
    return weekday_of(call.args[0]);
}

// A valid week start is a day symbol; the error names any other value by its text.
Weekday week_start_of(const Value& v)
{
    if (!v.isSymbol())
        throw runtime::ArgumentError("Invalid beginning of week: " + v.toText());
    // Only the symbol test is made here; the name itself is resolved by
    // Date::find_beginning_of_week.
    return Date::find_beginning_of_week(v.asSymbol().name());
}

std::optional<int> field_of(const Call& call, std::size_t i)
{
    // A missing argument or a falsy one (nil or false) counts as absent, so new(y, nil, d) passes
    // no month. A present value is read as an integer and narrowed to int.
    if (i >= call.args.size() || !call.args[i].truthy())
        return std::nullopt;
    return static_cast<int>(call.args[i].asInteger());
}

// Registers the same callable and visibility under each alias in turn.
void define(runtime::Module& m, std::initializer_list<const char*> names, const runtime::MethodFunction& fn,
            runtime::Visibility visibility = runtime::Visibility::Public)
{
    for (const char* name : names)
        m.define(name, fn, visibility);
}

void register_date_class(runtime::Class& c)
{
    c.defineClassMethod("new", [](const Call& call) {
        call.expectArguments(0, 3);
        Date d = Date::make(field_of(call, 0), field_of(call, 1), field_of(call, 2));
        // Built with the receiving class rather than through DateObject::make, so calling `new` on
        // a subclass yields an instance of that subclass.
        return Value(std::make_shared<DateObject>(call.selfAs<runtime::Class>(), d));
    });
    // One callable serves both `today` and `current`, so both reject arguments.
    auto today = [](const Call& call) {
        call.expectArguments(0);
        return value_of(Date::today());
    };
    c.defineClassMethod("today", today);
    c.defineClassMethod("current", today);
    c.defineClassMethod("yesterday", [](const Call&) { return value_of(Date::yesterday()); });
    c.defineClassMethod("tomorrow", [](const Call&) { return value_of(Date::tomorrow()); });
    c.defineClassMethod("gregorian_leap?", [](const Call& call) {
        call.expectArguments(1);
        return Value(Date::gregorian_leap(call.args[0].asInteger()));
    });
    c.defineClassMethod("beginning_of_week", [](const Call&) { return day_symbol(Date::beginning_of_week()); });
    c.defineClassMethod("beginning_of_week=", [](const Call& call) {
        call.expectArguments(1);
        // Validated before it is stored, so a non-symbol throws and leaves the setting unchanged.
        // Like an assignment, it answers its argument.
        Date::set_beginning_of_week(week_start_of(call.args[0]));
        return call.args[0];
    });
    c.defineClassMethod("find_beginning_of_week!", [](const Call& call) {
        call.expectArguments(1);
        // Only validates: it throws for a non-symbol, otherwise it returns the argument and
        // changes no setting.
        week_start_of(call.args[0]);
        return call.args[0];
    });
    c.defineClassMethod("beginning_of_week_default", [](const Call&) {
        auto d = Date::beginning_of_week_default();
        // With no default set, answers an empty Value.
        return d ? day_symbol(*d) : Value();
    });
    c.defineClassMethod("beginning_of_week_default=", [](const Call& call) {
        call.expectArguments(1);
        const Value& v = call.args[0];
        // A falsy argument clears the default; a truthy one must pass the same check as the
        // week-start setter.
        Date::set_beginning_of_week_default(v.truthy() ? std::optional(week_start_of(v)) : std::nullopt);
        return v;
    });

    // Returns a reference into the receiver's DateObject. The instance methods capture this lambda
    // by value and each result is wrapped as a new value, so the receiver is never changed.
    auto self_date = [](const Call& call) -> const Date& { return date_of(call.self); };
    c.define("year", [self_date](const Call& call) { return Value(self_date(call).year()); });
    c.define("month", [self_date](const Call& call) { return Value(self_date(call).month()); });
    c.define("day", [self_date](const Call& call) { return Value(self_date(call).day()); });
    c.define("wday", [self_date](const Call& call) { return Value(self_date(call).wday()); });
    c.define("strftime", [self_date](const Call& call) {
        call.expectArguments(1);
        return Value(self_date(call).strftime(call.args[0].asText()));
    });

    using Test = bool (*)(std::strong_ordering);
    // Each operator gets its own closure holding one test over the three-way result of the date
    // against `time_of(arg)`. A date is therefore ordered against times and time-like objects, not
    // only other dates.
    const std::pair<const char*, Test> comparisons[] = {
        {"<", [](std::strong_ordering o) { return o < 0; }},
        {"<=", [](std::strong_ordering o) { return o <= 0; }},
        {">", [](std::strong_ordering o) { return o > 0; }},
        {">=", [](std::strong_ordering o) { return o >= 0; }},
    };
    for (const auto& [name, test] : comparisons)
        c.define(name, [self_date, test](const Call& call) {
            call.expectArguments(1);
            return Value(test(self_date(call) <=> time_of(call.args[0])));
        });
    c.define("<=>", [self_date](const Call& call) {
        call.expectArguments(1);
        auto o = self_date(call) <=> time_of(call.args[0]);
        // Collapses the ordering to -1, 0 or 1 for the object model.
        return Value(o < 0 ? -1 : o > 0 ? 1 : 0);
    });
    c.define("==", [self_date](const Call& call) {
        call.expectArguments(1);
        const Date& d = self_date(call);
        const Value& other = call.args[0];
        // Equality falls through three cases. A DateObject compares dates, and a time compares
        // through Date's operator with a time.
        if (auto o = other.pointerAs<DateObject>())
            return Value(d == o->date());
        if (other.isTime())
            return Value(d == other.asTime());
        // Any other object equals the date when its public year, month and day each equal the
        // receiver's; the first mismatch answers false.
        for (const auto& [name, field] : {std::pair{"year", d.year()}, {"month", d.month()}, {"day", d.day()}})
            if (!(other.publicSend(Symbol(name)) == Value(field)))
                return Value(false);
        return Value(true);
    });

    auto plain_plus = [self_date](const Call& call) {
        call.expectArguments(1);
        // Hands the number to Date's operator+ with no duration check; the duration-aware `plus`
        // falls back to this.
        return value_of(self_date(call) + number_from(call.args[0]));
    };
    auto plain_minus = [self_date](const Call& call) {
        call.expectArguments(1);
        const Value& other = call.args[0];
        // A date or a time argument gives the difference itself. Any other argument is read as a
        // number, and the result is a moved date.
        if (auto o = other.pointerAs<DateObject>())
            return Value(self_date(call) - o->date());
        if (other.isTime())
            return Value(self_date(call) - other.asTime());
        return value_of(self_date(call) - number_from(other));
    };
    auto plus = [self_date, plain_plus](const Call& call) {
        call.expectArguments(1);
        // A duration argument (found by `duration_in`) is applied to the date, and `value_of`
        // wraps whichever kind results. Anything else goes the plain way.
        if (auto* d = duration_in(call.args[0]))
            return value_of(self_date(call) + d->duration());
        return plain_plus(call);
    };
    auto minus = [self_date, plain_minus](const Call& call) {
        call.expectArguments(1);
        if (auto* d = duration_in(call.args[0]))
            return value_of(self_date(call) - d->duration());
        return plain_minus(call);
    };
    // `+` and `-` share the duration-aware versions. The `_without_duration` names keep the plain
    // ones, so either path can still be called by name.
    define(c, {"+", "plus_with_duration"}, plus);
    define(c, {"-", "minus_with_duration"}, minus);
    c.define("plus_without_duration", plain_plus);
    c.define("minus_without_duration", plain_minus);
    c.define(">>", [self_date](const Call& call) {
        call.expectArguments(1);
        // The argument is read as an integer and handed to Date's shift operator.
        return value_of(self_date(call) >> call.args[0].asInteger());
    });
    c.define("<<", [self_date](const Call& call) {
        call.expectArguments(1);
        return value_of(self_date(call) << call.args[0].asInteger());
    });
    c.define("succ", [self_date](const Call& call) {
        call.expectArguments(0);
        return value_of(self_date(call).succ());
    });
    c.define("advance", [self_date](const Call& call) {
        call.expectArguments(1);
        // The argument is converted by `advance_options` and `change_options`, so option errors
        // arise there, before the date is touched.
        return value_of(self_date(call).advance(advance_options(call.args[0])));
    });
    c.define("change", [self_date](const Call& call) {
        call.expectArguments(1);
        return value_of(self_date(call).change(change_options(call.args[0])));
    });
    c.define("ago", [self_date](const Call& call) {
        call.expectArguments(1);
        return Value(self_date(call).ago(number_from(call.args[0])));
    });
    define(c, {"since", "in"}, [self_date](const Call& call) {
        call.expectArguments(1);
        // A duration moves the date by its parts; any other argument is read as a number.
        if (auto* d = duration_in(call.args[0]))
            return Value(self_date(call).since(d->duration()));
        return Value(self_date(call).since(number_from(call.args[0])));
    });
    define(c, {"beginning_of_day", "midnight", "at_midnight", "at_beginning_of_day"}, [self_date](const Call& call) {
        call.expectArguments(0);
        return Value(self_date(call).beginning_of_day());
    });
    define(c, {"end_of_day", "at_end_of_day"}, [self_date](const Call& call) {
        call.expectArguments(0);
        return Value(self_date(call).end_of_day());
    });
    // Answers the receiver itself, not a new DateObject.
    c.define("to_date", [](const Call& call) { return call.self; });
    c.define("to_time", [self_date](const Call& call) { return Value(self_date(call).to_time()); });
    define(c, {"to_formatted_s", "to_s"}, [self_date](const Call& call) {
        call.expectArguments(0, 1);
        if (call.args.empty())
            return Value(self_date(call).to_formatted_s());
        const Value& f = call.args[0];
        // A symbol format is passed by its name, and any other value by its text.
        return Value(self_date(call).to_formatted_s(f.isSymbol() ? f.asSymbol().name() : f.toText()));
    });
    c.define("to_default_s", [self_date](const Call& call) { return Value(self_date(call).to_default_s()); });
    define(c, {"readable_inspect", "inspect"}, [self_date](const Call& call) { return Value(self_date(call).inspect()); });
    c.define("default_inspect", [](const Call& call) { return Value(call.self.as<DateObject>().default_inspect()); });
    c.define("acts_like_date?", [](const Call&) { return Value(true); });
}

// Runs a navigation on the receiver as what it is, a time or a date, and answers the
// result as a value of the same kind.
template<typename F>
Value navigate(const Call& call, F f)
{
    // A time is checked first; every other receiver must hold a date.
    if (call.self.isTime())
        return value_of(f(call.self.asTime()));
    return value_of(f(date_of(call.self)));
}

void register_calculations(runtime::Module& m)
{
    // Maps each day symbol, Monday through Sunday, to its `days_into_week` count.
    Value days = Value::dictionary();
    for (auto d : {Weekday::monday, Weekday::tuesday, Weekday::wednesday, Weekday::thursday, Weekday::friday,
                   Weekday::saturday, Weekday::sunday})
        days.asDictionary().set(day_symbol(d), Value(days_into_week(d)));
    m.setConstant("DAYS_INTO_WEEK", days);

    // Captures the module by reference; it is used only inside this function, while the module is
    // alive. Each helper is copied into the method it defines.
    auto plain = [&m](std::initializer_list<const char*> names, auto f) {
        define(m, names, [f](const Call& call) {
            call.expectArguments(0);
            // The generic lambda is instantiated for both Time and Date, so every helper needs an
            // overload for each. The result keeps the receiver's kind, and predicates such as
            // `today?` come back through `value_of(bool)`.
            return navigate(call, [&f](const auto& r) { return f(r); });
        });
    };
    plain({"yesterday"}, [](const auto& r) { return yesterday(r); });
    plain({"tomorrow"}, [](const auto& r) { return tomorrow(r); });
    plain({"today?"}, [](const auto& r) { return today(r); });
    plain({"past?"}, [](const auto& r) { return past(r); });
    plain({"future?"}, [](const auto& r) { return future(r); });
    plain({"beginning_of_month", "at_beginning_of_month"}, [](const auto& r) { return beginning_of_month(r); });
    plain({"beginning_of_quarter", "at_beginning_of_quarter"}, [](const auto& r) { return beginning_of_quarter(r); });
    plain({"end_of_quarter", "at_end_of_quarter"}, [](const auto& r) { return end_of_quarter(r); });
    plain({"beginning_of_year", "at_beginning_of_year"}, [](const auto& r) { return beginning_of_year(r); });
    plain({"end_of_month", "at_end_of_month"}, [](const auto& r) { return end_of_month(r); });
    plain({"end_of_year", "at_end_of_year"}, [](const auto& r) { return end_of_year(r); });
    plain({"next_month"}, [](const auto& r) { return next_month(r); });
    plain({"next_quarter"}, [](const auto& r) { return next_quarter(r); });
    plain({"next_year"}, [](const auto& r) { return next_year(r); });
    plain({"prev_month", "last_month"}, [](const auto& r) { return prev_month(r); });
    plain({"prev_quarter", "last_quarter"}, [](const auto& r) { return prev_quarter(r); });
    plain({"prev_year", "last_year"}, [](const auto& r) { return prev_year(r); });
    plain({"monday"}, [](const auto& r) { return monday(r); });
    plain({"sunday"}, [](const auto& r) { return sunday(r); });

    // Moves by a count: days and weeks may be fractional, months and years are whole.
    auto counted = [&m](const char* name, auto f) {
        m.define(name, [f](const Call& call) {
            call.expectArguments(1);
            const Value& n = call.args[0];
            return navigate(call, [&f, &n](const auto& r) { return f(r, n); });
        });
    };
    // Reads any numeric argument as a double, so days_ago(1) and days_ago(1.5) both reach the
    // helper as doubles.
    auto real = [](const Value& n) { return number_from(n).to_f(); };
    counted("days_ago", [real](const auto& r, const Value& n) { return days_ago(r, real(n)); });
    counted("days_since", [real](const auto& r, const Value& n) { return days_since(r, real(n)); });
    counted("weeks_ago", [real](const auto& r, const Value& n) { return weeks_ago(r, real(n)); });
    counted("weeks_since", [real](const auto& r, const Value& n) { return weeks_since(r, real(n)); });
    // Months and years take the argument as an integer.
    counted("months_ago", [](const auto& r, const Value& n) { return months_ago(r, n.asInteger()); });
    counted("months_since", [](const auto& r, const Value& n) { return months_since(r, n.asInteger()); });
    counted("years_ago", [](const auto& r, const Value& n) { return years_ago(r, n.asInteger()); });
    counted("years_since", [](const auto& r, const Value& n) { return years_since(r, n.asInteger()); });

    // The week operations take a day symbol, by default the week start of the moment.
    auto weekly = [&m](std::initializer_list<const char*> names, auto f) {
        define(m, names, [f](const Call& call) {
            // The argument is checked and resolved once per call, before the receiver's kind is
            // looked at. nullopt leaves each helper to use the current week start.
            std::optional<Weekday> day = optional_weekday(call);
            return navigate(call, [&f, day](const auto& r) { return f(r, day); });
        });
    };
    weekly({"days_to_week_start"}, [](const auto& r, std::optional<Weekday> d) { return days_to_week_start(r, d); });
    weekly({"beginning_of_week", "at_beginning_of_week"},
           [](const auto& r, std::optional<Weekday> d) { return beginning_of_week(r, d); });
    weekly({"end_of_week", "at_end_of_week"}, [](const auto& r, std::optional<Weekday> d) { return end_of_week(r, d); });
    weekly({"next_week"}, [](const auto& r, std::optional<Weekday> d) { return next_week(r, d); });
    weekly({"prev_week", "last_week"}, [](const auto& r, std::optional<Weekday> d) { return prev_week(r, d); });

    // The helpers that finish a whole day's result: a time is set to the start or the end
    // of its day, anything else stays as the block answered it.
    auto finished = [&m](const char* name, Time (*finish)(const Time&)) {
        m.define(
            name,
            [finish](const Call& call) {
                call.expectArguments(0);
                // Runs the block with no arguments. Only when both the receiver and the block's
                // answer are times is the answer moved to the first or last hour; a date receiver
                // gets the block's value unchanged.
                Value v = call.block.call({});
                if (call.self.isTime() && v.isTime())
                    return Value(finish(v.asTime()));
                return v;
            },
            runtime::Visibility::Private);
    };
    finished("first_hour", [](const Time& t) { return calendrical::first_hour(t); });
    finished("last_hour", [](const Time& t) { return calendrical::last_hour(t); });
    m.define(
        "days_span",
        [](const Call& call) {
            call.expectArguments(1);
            // Takes a day symbol; anything else fails in `weekday_of`.
            return Value(calendrical::days_span(weekday_of(call.args[0])));
        },
        runtime::Visibility::Private);
}

} // namespace

void registerDateOperations(runtime::Runtime& rt)
{
    // DateAndTime is defined before the nested module, whose name lies inside it.
    rt.defineModule("DateAndTime");
    auto& calculations = rt.defineModule("DateAndTime::Calculations");
    register_calculations(calculations);

    auto& date = DateObject::classObject();
    // Date includes the module, so its navigation runs through `navigate` with a date receiver.
    date.include(calculations);
    register_date_class(date);

    // The calendar readers of a time, which navigation and dates ask for by name.
    auto& time = rt.classNamed("Time");
    using Reader = int (Time::*)() const;
    // Each row becomes a method that calls the member pointer on the receiver's time, so a new
    // reader needs only a new row.
    const std::pair<const char*, Reader> readers[] = {
        {"year", &Time::year}, {"month", &Time::month}, {"day", &Time::day}, {"wday", &Time::wday},
        {"hour", &Time::hour}, {"min", &Time::min},     {"sec", &Time::sec},
    };
    for (const auto& [name, reader] : readers)
        time.define(name, [reader](const Call& call) {
            call.expectArguments(0);
            return Value((call.self.asTime().*reader)());
        });
    time.include(calculations);
    // Wraps the converted date as a new DateObject.
    time.define("to_date", [](const Call& call) { return value_of(to_date(call.self.asTime())); });
}

} // namespace qw::support
