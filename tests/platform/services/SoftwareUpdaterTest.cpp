/*
 * Checks that SoftwareUpdater keeps its automatic-check flag and its check interval in a
 * UserDefaults file. It also checks that a check without a feed is refused and logged only once.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "common/LogCapture.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/SoftwareUpdater.h"

namespace fs = std::filesystem;
namespace p = qw::platform;

namespace {

class SoftwareUpdaterTest : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(folder); }
    // The folder is named by process id under the temp directory, so separate test processes never
    // share a file. TearDown deletes it.
    fs::path folder = fs::temp_directory_path() / ("qw-updater-" + std::to_string(getpid()));
    fs::path file = folder / "defaults.json";
};

TEST_F(SoftwareUpdaterTest, SettingsAreKeptInTheUserDefaults)
{
    {
        // The enclosing block ends this UserDefaults and its updater before a second UserDefaults
        // reads the same file. The values checked afterwards therefore come from what was written
        // to the file.
        p::UserDefaults defaults(file);
        p::SoftwareUpdater updater(defaults);
        EXPECT_FALSE(updater.automaticallyChecksForUpdates());
        EXPECT_EQ(updater.updateCheckInterval(), p::SoftwareUpdater::DefaultCheckInterval);
        updater.resetUpdateCycle();
        updater.setAutomaticallyChecksForUpdates(true);
        updater.setUpdateCheckInterval(3600);
        updater.setUpdateCheckInterval(-5);  // ignored
        // Zero divided by zero is NaN. Like the negative value above, it leaves the interval at
        // 3600.
        updater.setUpdateCheckInterval(0.0 / 0.0);
    }
    p::UserDefaults reread(file);
    p::SoftwareUpdater updater(reread);
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    EXPECT_EQ(updater.updateCheckInterval(), 3600);
}

TEST_F(SoftwareUpdaterTest, WithoutAFeedNoCheckIsMadeAndThatIsLoggedOnce)
{
    p::LogCapture log;
    p::UserDefaults defaults(file);
    p::SoftwareUpdater updater(defaults);
    EXPECT_EQ(updater.feedURL(), std::nullopt);
    EXPECT_FALSE(updater.checkForUpdatesInBackground());
    // The second refusal adds no further log entry.
    EXPECT_FALSE(updater.checkForUpdatesInBackground());
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0], "updates: no update feed is configured; no check is made");
}

} // namespace
