/*
 * Wraps a Notification in a runtime object of class NSNotification; notificationValue makes a new
 * wrapper holding a copy of the notification on each call.
 */
#include "platform/foundation/NotificationObject.h"

#include "platform/foundation/PlatformClasses.h"

namespace qw::platform {

NotificationObject::NotificationObject(Notification n) : runtime::Object(platformClass("NSNotification")), notification(std::move(n)) {}

runtime::Value notificationValue(const Notification& n) { return runtime::Value(std::make_shared<NotificationObject>(n)); }

} // namespace qw::platform
