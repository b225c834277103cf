/*
 * Checks that delivering notifications when no notification daemon can be reached neither fails
 * nor floods the log. The session bus is pointed at a socket path that does not exist, and the
 * same reminder is delivered twice; together the two deliveries must leave exactly one log entry
 * containing "notifications:".
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/LogCapture.h"
#include "platform/desktop/LibnotifyNotificationCenter.h"

using qw::platform::UserNotification;
using qw::platform::desktop::LibnotifyNotificationCenter;

TEST(LibnotifyNotificationCenterTest, WithoutADaemonNotificationsAreSkippedAndLoggedOnce)
{
    // A session bus that is not there: no daemon can answer.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quindleway-test-bus", 1);
    qw::platform::LogCapture log;
    LibnotifyNotificationCenter center;
    UserNotification reminder;
    reminder.title = "Quindleway";
    reminder.informative_text = "Your Work Session ends in 5 minutes.";
    reminder.has_action_button = true;
    reminder.action_button_title = "Got it";
    center.deliver(reminder);
    // The second delivery must add nothing to the log, so a count of one shows the failure is
    // reported once rather than once per delivery.
    center.deliver(reminder);
    int failures = 0;
    for (const auto& entry : log.entries())
        failures += entry.find("notifications:") != std::string::npos;
    EXPECT_EQ(failures, 1);
}
