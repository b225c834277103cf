#pragma once

#include "platform/ApplicationDelegate.h"

namespace qw::platform {
class UserDefaults;
}

namespace qw::app {

// The application delegate: brings the program up in a fixed order when the application
// has finished launching. The steps that need no window run here, in this order:
// initDatabase (data folder, store, tableChecks), initOP, then the "Launched" event.
// A step that leaves the program unusable (the database cannot be opened, a table
// cannot be created) stops the launch; launchFailed() then answers true and the process
// exits with a failure status.
class AppDelegate : public platform::ApplicationDelegate {
public:
    // Settings are restored from `defaults` (the standard user defaults unless given).
    explicit AppDelegate(platform::UserDefaults* defaults = nullptr) : defaults_(defaults) {}

    void applicationDidFinishLaunching(platform::Application& application) override;

    // The whole launch sequence; false when it had to stop.
    bool launch();
    bool launchFailed() const { return failed_; }

    // The launch steps.
    // Creates the data folder, registers the store for the database file and runs the
    // table checks.
    bool initDatabase();
    // Creates the tables that are missing; gives an old `tasks` table `ordr` and
    // `last_ordr`, numbering each day's tasks open ones first, in one transaction; makes
    // sure `tasks` has the index of `day`. Failures are logged and answered as false.
    bool tableChecks();
    // Restores the settings object, or makes a new one.
    void initOP();

private:
    platform::UserDefaults* defaults_;
    bool failed_ = false;
};

} // namespace qw::app
