/*
 * Exposes detected dates to the program as NSTextCheckingResult objects, whose date, timeZone and
 * duration methods read the wrapped DateMatch. register_class defines that class, and each new
 * object looks it up by name when it is made.
 */
#include "lib/conveniences/DateMatchObject.h"

#include "platform/dates/TimeZoneObject.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::conveniences {

using runtime::Call;
using runtime::Value;

namespace {

runtime::Class& match_class()
{
    return runtime::Runtime::instance().classNamed("NSTextCheckingResult");
}

const DateMatch& match_of(const Call& call)
{
    return call.selfAs<DateMatchObject>().match();
}

} // namespace

DateMatchObject::DateMatchObject(DateMatch match) : runtime::Object(match_class()), match_(std::move(match)) { }

Value DateMatchObject::wrap(const DateMatch& match)
{
    return Value(std::make_shared<DateMatchObject>(match));
}

// Answers a new program list with one wrapped object per match, in the order given.
Value DateMatchObject::wrap_all(const std::vector<DateMatch>& matches)
{
    Value list = Value::list();
    for (const DateMatch& match : matches)
        list.asList().push(wrap(match));
    return list;
}

void DateMatchObject::register_class()
{
    auto& rt = runtime::Runtime::instance();
    auto& c = rt.defineClass("NSTextCheckingResult", &rt.classNamed("NSObject"));
    c.define("date", [](const Call& call) { return Value(match_of(call).date); });
    c.define("timeZone", [](const Call& call) {
        const auto& zone = match_of(call).time_zone;
        // nil when the text named no zone.
        return zone ? platform::timeZoneValue(*zone) : Value();
    });
    // 0 for anything but a range.
    c.define("duration", [](const Call& call) { return Value(match_of(call).duration); });
}

} // namespace qw::conveniences
