#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/views/ApplicationDelegate.h"

namespace qw::platform {
class UserDefaults;
}

namespace qw::app {

class DatabaseSetup;
class MenuBarIconController;
class WebServer;
class WindowController;

// The application delegate: brings the program up in a fixed order. When the
// application will finish launching, initUpdates sets up the software updater. When it
// has finished: initDatabase (data folder, store, tableChecks), initOP, the menu-bar
// item, initWindow (the window controller builds the overlay, the panel, the activity
// state and the work-session controller, shows the overlay and starts the check loop),
// $MENU_BAR, initServer (the local endpoint, last, so that everything it reads exists),
// then the "Launched" event. It hides the overlay when the application loses the focus
// and resizes it when the screens change. A step that leaves the program unusable (the
// database cannot be opened, a table cannot be created) stops the launch;
// launchFailed() then answers true and the process exits with a failure status. What
// stopped it is logged and, when there is a display, shown in a window of its own,
// "Quindleway cannot start", until the person closes it.
class AppDelegate : public platform::ApplicationDelegate {
public:
    // Settings are restored from `defaults` (the standard user defaults unless given).
    explicit AppDelegate(platform::UserDefaults* defaults = nullptr);
    ~AppDelegate() override;

    void applicationWillFinishLaunching(platform::Application& application) override;
    void applicationDidFinishLaunching(platform::Application& application) override;
    void applicationDidResignActive(platform::Application& application) override;
    void applicationDidChangeScreenParameters(platform::Application& application) override;

    // The whole launch sequence; false when it had to stop.
    bool launch();
    bool launchFailed() const { return failed_; }
    // What the launch logged about the database, its folder or its own failure: why it
    // stopped, when it did.
    const std::vector<std::string>& said() const { return said_; }
    // Shows what stopped the launch, as logged, in an alert titled "Quindleway cannot
    // start" with one button, and waits until it is closed. Without a display nobody
    // would see it: the log has said it all and nothing is shown.
    void tellWhyTheLaunchStopped();

    // The launch steps.
    // Creates the data folder and registers the store for the database file; checks that
    // the file can be written, opens it, checks that it is sound, runs the table checks
    // and then switches it to write-ahead logging (see DatabaseSetup). Anything that
    // fails is logged, with what became of the files, and answered as false.
    bool initDatabase();
    // In one transaction on the store's connection: creates the tables that are missing;
    // gives an old `tasks` table `ordr` and `last_ordr`, numbering each day's tasks open
    // ones first; makes sure `tasks` has the index of `day`. A failure rolls it all back,
    // is noted as the setup's refusal and answered as false.
    bool tableChecks(DatabaseSetup& setup);
    // Restores the settings object, or makes a new one.
    void initOP();
    // Sets up the software updater: automatic checks every hour, one now.
    void initUpdates();
    // Makes the window controller with the menu-bar item.
    void initWindow();
    // Starts the local endpoint; a port that cannot be taken is logged and the program
    // runs without it.
    void initServer();
    WebServer* server() const { return server_.get(); }
    // The endpoint's port, in place of WebServer::default_port; set before the launch.
    void setServerPort(int port) { server_port_ = port; }
    const std::shared_ptr<WindowController>& windowController() const { return windowController_; }
    const std::shared_ptr<MenuBarIconController>& menuBarController() const { return menuBarController_; }

private:
    // Logs a line of the launch and keeps it for tellWhyTheLaunchStopped.
    void say(std::string sentence);

    platform::UserDefaults* defaults_;
    std::unique_ptr<WebServer> server_;
    std::optional<int> server_port_;
    std::shared_ptr<WindowController> windowController_;
    std::shared_ptr<MenuBarIconController> menuBarController_;
    bool failed_ = false;
    std::vector<std::string> said_;
};

} // namespace qw::app
