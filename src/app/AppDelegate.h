#pragma once

#include <memory>
#include <optional>

#include "platform/views/ApplicationDelegate.h"

namespace qw::platform {
class UserDefaults;
}

namespace qw::app {

class WebServer;

// The application delegate: brings the program up in a fixed order when the application
// has finished launching. The steps that need no window run here, in this order:
// initDatabase (data folder, store, tableChecks), initOP, initWorkSessions (the idle
// reader, the distraction flag and the work-session controller, which the window
// controller will own), initServer (the local endpoint), then the "Launched" event.
// A step that leaves the program unusable (the database cannot be opened, a table
// cannot be created) stops the launch; launchFailed() then answers true and the process
// exits with a failure status.
class AppDelegate : public platform::ApplicationDelegate {
public:
    // Settings are restored from `defaults` (the standard user defaults unless given).
    explicit AppDelegate(platform::UserDefaults* defaults = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching(platform::Application& application) override;

    // The whole launch sequence; false when it had to stop.
    bool launch();
    bool launchFailed() const { return failed_; }

    // The launch steps.
    // Creates the data folder and registers the store for the database file; checks that
    // the file can be written, opens it, checks that it is sound, switches it to
    // write-ahead logging (see DatabaseSetup) and runs the table checks. Anything that
    // fails is logged and answered as false.
    bool initDatabase();
    // Creates the tables that are missing; gives an old `tasks` table `ordr` and
    // `last_ordr`, numbering each day's tasks open ones first, in one transaction; makes
    // sure `tasks` has the index of `day`. Failures are logged and answered as false.
    bool tableChecks();
    // Restores the settings object, or makes a new one.
    void initOP();
    // Makes the activity state (with the installed idle reader) and the work-session
    // controller, which starts its one-second chain.
    void initWorkSessions();
    // Starts the local endpoint; a port that cannot be taken is logged and the program
    // runs without it.
    void initServer();
    WebServer* server() const { return server_.get(); }
    // The endpoint's port, in place of WebServer::default_port; set before the launch.
    void setServerPort(int port) { server_port_ = port; }

private:
    platform::UserDefaults* defaults_;
    std::unique_ptr<WebServer> server_;
    std::optional<int> server_port_;
    bool failed_ = false;
};

} // namespace qw::app
