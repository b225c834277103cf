/*
 * Fixes ICU's default locale to en_US, then sets up the local zone and returns its identifier.
 */
#include "platform/dates/DateSetup.h"

#include "platform/dates/Locale.h"
#include "platform/dates/TimeZone.h"

namespace qw::platform {

std::string setup_dates()
{
    Locale::set_default(Locale::en_us());
    return TimeZone::setup_local();
}

} // namespace qw::platform
