#pragma once

#include <string>

#include "platform/services/UserNotificationCenter.h"

namespace qw::platform::desktop {

// User notifications through libnotify and the desktop's notification daemon. Without a
// daemon the first delivery logs why, once, and every notification is skipped.
class LibnotifyNotificationCenter final : public UserNotificationCenter {
public:
    explicit LibnotifyNotificationCenter(std::string application_name = "Quindleway");
    ~LibnotifyNotificationCenter() override;
    LibnotifyNotificationCenter(const LibnotifyNotificationCenter&) = delete;
    LibnotifyNotificationCenter& operator=(const LibnotifyNotificationCenter&) = delete;

    void deliver(const UserNotification& notification) override;

private:
    void log_once(const std::string& why);

    std::string application_name_;
    bool initialised_ = false;
    bool failure_logged_ = false;
};

} // namespace qw::platform::desktop
