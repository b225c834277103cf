#pragma once

#include <optional>
#include <string>

#include "platform/dates/TimeZone.h"
#include "runtime/Object.h"
#include "runtime/Value.h"

namespace qw::platform {

// A time zone as an object of the class NSTimeZone: `name` answers its identifier,
// `secondsFromGMT` its offset now and `secondsFromGMTForDate:` its offset at a time.
class TimeZoneObject final : public runtime::Object {
public:
    explicit TimeZoneObject(TimeZone zone);
    TimeZone zone;
    bool equals(const runtime::Object& other) const override;
    std::size_t hashCode() const override;
    std::string inspect() const override;
    std::string toText() const override;
};

runtime::Value timeZoneValue(const TimeZone& zone);
// Nothing for nil; TypeError for anything but a time zone.
std::optional<TimeZone> timeZoneFrom(const runtime::Value& v);

// Registers NSTimeZone and its operations (part of the platform's registration).
void registerTimeZoneClass();

} // namespace qw::platform
