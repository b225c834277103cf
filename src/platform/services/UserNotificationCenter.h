#pragma once

#include "platform/services/UserNotification.h"

namespace qw::platform {

// The desktop's notification service. The program installs its implementation at
// start; tests install a FakeUserNotificationCenter. Delivery happens on the main thread.
class UserNotificationCenter {
public:
    virtual ~UserNotificationCenter() = default;

    // Shows the notification now; a notification the user switched off is not reported.
    virtual void deliver(const UserNotification& notification) = 0;

    // The installed centre, or nullptr.
    static UserNotificationCenter* default_center();
    // Installs `center` (nullptr removes it) and answers the one it replaces; the centre
    // must outlive its installation.
    static UserNotificationCenter* install(UserNotificationCenter* center);
};

} // namespace qw::platform
