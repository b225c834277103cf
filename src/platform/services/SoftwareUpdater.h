#pragma once

#include <optional>
#include <string>

namespace qw::platform {

class UserDefaults;

// The software-update layer: the shared updater with its settings (automatic checks and
// the interval between them, kept in the user defaults) and the check itself. This build
// has no update feed, so no check ever goes to the network: a check is logged, once, as
// not made.
class SoftwareUpdater {
public:
    static constexpr const char* AutomaticChecksKey = "SoftwareUpdateAutomaticChecks";
    static constexpr const char* CheckIntervalKey = "SoftwareUpdateCheckInterval";
    static constexpr double DefaultCheckInterval = 86400;

    explicit SoftwareUpdater(UserDefaults& defaults);
    // The program's updater, on the standard user defaults.
    static SoftwareUpdater& shared();

    // Starts the wait for the next automatic check afresh.
    void resetUpdateCycle();
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    // Seconds between automatic checks; a value that is not a positive number is ignored.
    double updateCheckInterval() const;
    void setUpdateCheckInterval(double seconds);
    // Starts a check without showing anything unless an update is found; answers whether
    // a check was started.
    bool checkForUpdatesInBackground();

    // Where updates are announced: nowhere in this build.
    std::optional<std::string> feedURL() const { return std::nullopt; }

private:
    UserDefaults& m_defaults;
    bool m_loggedNoFeed = false;
};

} // namespace qw::platform
