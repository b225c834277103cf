/*
 * Wraps the process's standard user defaults in a runtime object of the class NSUserDefaults;
 * standard() makes it on its first call and returns that same value afterwards.
 */
#include "platform/foundation/UserDefaultsObject.h"

#include <memory>

#include "platform/foundation/PlatformClasses.h"

namespace qw::platform {

UserDefaultsObject::UserDefaultsObject(UserDefaults& d) : runtime::Object(platformClass("NSUserDefaults")), defaults(d) {}

runtime::Value UserDefaultsObject::standard()
{
    static const runtime::Value object(std::make_shared<UserDefaultsObject>(UserDefaults::standard()));
    return object;
}

} // namespace qw::platform
