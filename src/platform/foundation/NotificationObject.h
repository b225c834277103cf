#pragma once

#include "platform/foundation/Notification.h"
#include "runtime/Object.h"
#include "runtime/Value.h"

namespace qw::platform {

// A notification as an object of the class NSNotification (name, object, userInfo).
class NotificationObject final : public runtime::Object {
public:
    explicit NotificationObject(Notification n);
    Notification notification;
};
runtime::Value notificationValue(const Notification& n);

} // namespace qw::platform
