#pragma once

#include <string>

namespace qw::platform {

// Called once at start, before other threads run: makes the local time zone the same for
// the C library and ICU (see `TimeZone::setup_local`) and fixes ICU's default locale to
// en_US. Answers the time zone identifier in force.
std::string setup_dates();

} // namespace qw::platform
