#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "runtime/Value.h"

namespace qw::model {
class Database;
}

namespace qw::app {

// The operations every part of the program calls without a receiver.

// Delivers a user notification through the installed notification centre at once: the
// title, the text as its informative text, and the service's default sound; a given
// action-button or other-button title marks it as having an action button. Logged and
// dropped when no centre is installed.
void noti(const std::string& text, const std::string& title = "Quindleway",
    const std::optional<std::string>& action_button_title = std::nullopt,
    const std::optional<std::string>& other_button_title = std::nullopt);

// Queues an analytics event on the settings object (see Op::track); answers the queue.
const runtime::Value& track(const std::string& name, runtime::Value properties = runtime::Value());

// Uploads the queued events when the `canTrack` setting holds anything but nil or false;
// never waits for the upload.
void sendAnalytics();

// The program's database file: the registered store's, else the default place under
// Application Support.
std::filesystem::path database_path();

// A new connection to the program's database file, separate from the record layer's;
// the caller closes it by dropping it. DatabaseOpenError when it cannot be opened.
// A statement that finds the file locked waits at most `busy_timeout` (by default the
// connections' usual timeout).
std::unique_ptr<model::Database> dbh(std::optional<std::chrono::milliseconds> busy_timeout = std::nullopt);

} // namespace qw::app
