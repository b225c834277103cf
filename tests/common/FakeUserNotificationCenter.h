#pragma once

#include <vector>

#include "platform/services/UserNotificationCenter.h"

namespace qw::platform {

// A notification centre for tests: it keeps what it was asked to deliver.
class FakeUserNotificationCenter final : public UserNotificationCenter {
public:
    void deliver(const UserNotification& notification) override { delivered.push_back(notification); }

    std::vector<UserNotification> delivered;
};

} // namespace qw::platform
