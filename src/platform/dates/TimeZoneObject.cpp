/*
 * Exposes TimeZone values to the runtime as NSTimeZone objects. timeZoneValue wraps a zone, and
 * timeZoneFrom unwraps an argument, where nil is allowed. registerTimeZoneClass defines name and
 * the two offset methods, and all of them read the receiver's zone through one shared accessor.
 * Equality follows TimeZone's equality, while the hash and the texts use the identifier.
 */
#include "platform/dates/TimeZoneObject.h"

#include <functional>

#include "platform/foundation/PlatformClasses.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::platform {

using runtime::Call;
using runtime::Value;

TimeZoneObject::TimeZoneObject(TimeZone z) : runtime::Object(platformClass("NSTimeZone")), zone(std::move(z)) {}

// Comparing with an object of any other class answers false and raises no error.
bool TimeZoneObject::equals(const runtime::Object& other) const
{
    auto* o = dynamic_cast<const TimeZoneObject*>(&other);
    return o && o->zone == zone;
}

std::size_t TimeZoneObject::hashCode() const
{
    // The hash is taken from the identifier string alone, so zones with the same identifier hash
    // alike.
    return std::hash<std::string>()(zone.identifier());
}

std::string TimeZoneObject::inspect() const
{
    return "#<NSTimeZone " + zone.identifier() + ">";
}

std::string TimeZoneObject::toText() const
{
    return zone.identifier();
}

Value timeZoneValue(const TimeZone& zone)
{
    return Value(std::make_shared<TimeZoneObject>(zone));
}

std::optional<TimeZone> timeZoneFrom(const Value& v)
{
    if (v.isNil())
        return std::nullopt;
    if (auto z = v.pointerAs<TimeZoneObject>())
        return z->zone;
    throw runtime::TypeError("no implicit conversion of " + v.classOf().name() + " into NSTimeZone");
}

void registerTimeZoneClass()
{
    auto& rt = runtime::Runtime::instance();
    auto& zone = rt.defineClass("NSTimeZone", &rt.classNamed("NSObject"));
    auto of = [](const Call& c) -> const TimeZone& { return c.selfAs<TimeZoneObject>().zone; };
    zone.define("name", [of](const Call& c) { return Value(of(c).identifier()); });
    // The offset is taken at the moment of the call, so it can differ across a daylight-saving
    // change. It is widened to 64 bits for Value.
    zone.define("secondsFromGMT", [of](const Call& c) {
        return Value(static_cast<std::int64_t>(of(c).offset_at(runtime::Time::now())));
    });
    zone.define("secondsFromGMTForDate:", [of](const Call& c) {
        return Value(static_cast<std::int64_t>(of(c).offset_at(c.arg(0).asTime())));
    });
}

} // namespace qw::platform
