#pragma once

namespace qw::platform {
struct Notification;
}

namespace qw::web {

// Lets an object start itself when the application has finished launching.
class DelegateInterface {
public:
    virtual ~DelegateInterface() = default;

    // Calls on_launch; answers true whatever it answered. The notification is ignored.
    bool applicationDidFinishLaunching(const platform::Notification& notification);

    virtual bool on_launch() = 0;
};

} // namespace qw::web
