/*
 * Wraps a notification centre, and one block observer's registration with its centre and id, as
 * runtime objects made with their registered platform classes. The default centre's wrapper is
 * built once and then shared.
 */
#include "platform/foundation/NotificationCenterObject.h"

#include "platform/foundation/PlatformClasses.h"

namespace qw::platform {

NotificationCenterObject::NotificationCenterObject(NotificationCenter& c)
    : runtime::Object(platformClass("NSNotificationCenter")), center(c)
{
}

runtime::Value NotificationCenterObject::default_center()
{
    // A function-local static, so the first call builds the wrapper and every later call answers
    // that same value.
    static const runtime::Value object(std::make_shared<NotificationCenterObject>(NotificationCenter::default_center()));
    return object;
}

NotificationObserverObject::NotificationObserverObject(NotificationCenter& c, NotificationCenter::ObserverId i)
    : runtime::Object(platformClass("NSObject")), center(c), id(i)
{
}

} // namespace qw::platform
