/*
 * Shows user notifications through libnotify. The first delivery initialises the library, and the
 * destructor undoes this. Each notification is built, given a sound hint and up to two buttons,
 * and shown. Failures are logged once and the notification is dropped.
 */
#include "platform/desktop/LibnotifyNotificationCenter.h"

#include <libnotify/notify.h>

#include "platform/foundation/Log.h"

namespace qw::platform::desktop {

namespace {

void ignore_action(NotifyNotification*, char*, gpointer) { }

// The notification stays referenced until the daemon closes it, so that its buttons
// still have something to call back.
void release_when_closed(NotifyNotification* notification, gpointer)
{
    g_object_unref(notification);
}

} // namespace

LibnotifyNotificationCenter::LibnotifyNotificationCenter(std::string application_name)
    : application_name_(std::move(application_name))
{
}

LibnotifyNotificationCenter::~LibnotifyNotificationCenter()
{
    if (initialised_)
        notify_uninit();
}

void LibnotifyNotificationCenter::log_once(const std::string& why)
{
    if (failure_logged_)
        return;
    failure_logged_ = true;
    Log::write("notifications: " + why + "; notifications are skipped");
}

void LibnotifyNotificationCenter::deliver(const UserNotification& notification)
{
    // Initialisation is tried again at each delivery until it succeeds; only the first failure is
    // logged.
    if (!initialised_ && !(initialised_ = notify_init(application_name_.c_str()))) {
        log_once("libnotify cannot start");
        return;
    }
    NotifyNotification* shown
        = notify_notification_new(notification.title.c_str(), notification.informative_text.c_str(), nullptr);
    if (notification.default_sound)
        notify_notification_set_hint(shown, "sound-name", g_variant_new_string("message-new-instant"));
    // Buttons are added only when has_action_button is set, each only with its title. Their
    // callback does nothing.
    if (notification.has_action_button) {
        if (notification.action_button_title)
            notify_notification_add_action(shown, "default", notification.action_button_title->c_str(), ignore_action,
                nullptr, nullptr);
        if (notification.other_button_title)
            notify_notification_add_action(shown, "other", notification.other_button_title->c_str(), ignore_action,
                nullptr, nullptr);
    }
    GError* error = nullptr;
    // A failed show releases the notification at once, since the closed handler is never connected
    // for it.
    if (!notify_notification_show(shown, &error)) {
        log_once(std::string("no notification daemon (") + (error ? error->message : "unknown error") + ")");
        g_clear_error(&error);
        g_object_unref(shown);
        return;
    }
    // The reference from notify_notification_new is kept here and dropped by release_when_closed
    // when the daemon closes the notification.
    g_signal_connect(shown, "closed", G_CALLBACK(release_when_closed), nullptr);
}

} // namespace qw::platform::desktop
