#pragma once

#include <optional>

#include "platform/dates/Locale.h"
#include "platform/dates/TimeZone.h"

namespace qw::conveniences {

// Options of a date text: the locale (default: the current locale) and the time zone
// (default: the local zone). Named formats always use en_US and ignore the locale.
struct DateTextOptions {
    std::optional<platform::Locale> locale {};
    std::optional<platform::TimeZone> timezone {};
};

} // namespace qw::conveniences
