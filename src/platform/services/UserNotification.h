#pragma once

#include <optional>
#include <string>

namespace qw::platform {

// A notification shown to the user by the desktop's notification service.
struct UserNotification {
    std::string title;
    std::string informative_text;
    bool has_action_button = false;
    std::optional<std::string> action_button_title;
    std::optional<std::string> other_button_title;
    // The service's default sound.
    bool default_sound = true;
};

} // namespace qw::platform
