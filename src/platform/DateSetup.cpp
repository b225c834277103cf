/*
 * Makes en_us the default locale, then returns the result of setting up the local time zone.
 */
#include "platform/DateSetup.h"

#include "platform/Locale.h"
#include "platform/TimeZone.h"

namespace qw::platform {

std::string setup_dates()
{
    Locale::set_default(Locale::en_us());
    return TimeZone::setup_local();
}

} // namespace qw::platform
