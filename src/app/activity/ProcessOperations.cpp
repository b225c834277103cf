/*
 * Provides the free functions behind notifications, analytics and database access. Analytics go
 * through the settings object in Globals, and the database path comes from the registered store's
 * adapter when there is one. track and sendAnalytics need Globals::set_op to have run first.
 */
#include "app/activity/ProcessOperations.h"

#include <stdexcept>

#include "app/day/Op.h"
#include "app/Globals.h"
#include "lib/model/DBHAdapter.h"
#include "lib/model/sqlite/Database.h"
#include "lib/model/Store.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/services/UserNotificationCenter.h"

namespace qw::app {

namespace {

// Throws std::logic_error instead of dereferencing an unset settings object.
Op& settings_object()
{
    const auto& op = Globals::op();
    if (!op)
        throw std::logic_error("the settings object is not set up yet");
    return *op;
}

} // namespace

void noti(const std::string& text, const std::string& title, const std::optional<std::string>& action_button_title,
    const std::optional<std::string>& other_button_title)
{
    platform::UserNotification notification;
    notification.title = title;
    notification.informative_text = text;
    if (action_button_title) {
        notification.has_action_button = true;
        notification.action_button_title = action_button_title;
    }
    // An other-button title alone also sets has_action_button.
    if (other_button_title) {
        notification.has_action_button = true;
        notification.other_button_title = other_button_title;
    }
    platform::UserNotificationCenter* center = platform::UserNotificationCenter::default_center();
    if (!center) {
        platform::Log::write("No notification service for: " + title + ": " + text);
        return;
    }
    center->deliver(notification);
}

const runtime::Value& track(const std::string& name, runtime::Value properties)
{
    return settings_object().track(name, std::move(properties));
}

void sendAnalytics()
{
    Op& op = settings_object();
    if (op.setting("canTrack").truthy())
        op.flushEvents();
}

std::filesystem::path database_path()
{
    // Falls back to the default path when there is no store, or when its adapter is not a
    // DBHAdapter.
    if (auto store = model::Store::singleton()) {
        if (auto adapter = std::dynamic_pointer_cast<model::DBHAdapter>(store->db_adapter()))
            return adapter->db_path();
    }
    return platform::FileLocations::application_support() / "Quindleway" / "quindle_way.db";
}

// Every call opens a new connection, and a caller that passes no timeout gets
// model::Database::default_busy_timeout.
std::unique_ptr<model::Database> dbh(std::optional<std::chrono::milliseconds> busy_timeout)
{
    return std::make_unique<model::Database>(database_path(), busy_timeout.value_or(model::Database::default_busy_timeout));
}

} // namespace qw::app
