/*
 * Keeps a JSON object of key-value defaults in one file. The file is read once at construction,
 * and each change that alters the object writes the whole object back. A file that cannot be read
 * or parsed, or that holds no object, is renamed aside with a UTC stamp, and the defaults start
 * empty. A mutex guards the entries and the last write error. Values are checked before locking so
 * that they hold no float that is not finite, and a null value means removal.
 */
#include "platform/foundation/UserDefaults.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ValueJson.h"

namespace qw::platform {

namespace {

// Recurses into arrays and objects, so a NaN or an infinity is refused at any depth, not only at
// the top level.
void check_storable(const Json::Value& value)
{
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
        throw std::invalid_argument("user defaults cannot store a float that is not finite");
    if (value.is_structured()) {
        for (const auto& item : value)
            check_storable(item);
    }
}

std::string utc_stamp()
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::current().now()).count();
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm fields{};
    gmtime_r(&time, &fields);
    char text[32];
    // Whole seconds, formatted in UTC as year, month and day, then T, hours, minutes and seconds,
    // then Z.
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &fields);
    return text;
}

} // namespace

UserDefaults::UserDefaults(std::filesystem::path file)
    : path_(std::move(file))
    , entries_(Json::Value::object())
{
    // Loading here means the static instance in standard() reads its file only on its first use.
    load();
}

UserDefaults& UserDefaults::standard()
{
    static UserDefaults defaults(standard_path());
    return defaults;
}

std::filesystem::path UserDefaults::standard_path()
{
    return FileLocations::config_home() / "Quindleway" / "defaults.json";
}

void UserDefaults::load()
{
    std::error_code error;
    const auto status = std::filesystem::status(path_, error);
    // A missing file is not an error, and the defaults stay the empty object. Any other status, a
    // failed query included, falls through to reading.
    if (status.type() == std::filesystem::file_type::not_found)
        return;
    try {
        Json::Value value = Json::read_file(path_);
        if (!value.is_object()) {
            move_aside("it does not hold a JSON object");
            return;
        }
        entries_ = std::move(value);
    } catch (const std::system_error& failure) {
        move_aside(std::string("it cannot be read (") + failure.code().message() + ")");
    } catch (const Json::ParseError& failure) {
        move_aside(std::string("it is not valid JSON (") + failure.what() + ")");
    }
}

void UserDefaults::move_aside(const std::string& reason)
{
    const std::string base = path_.string() + ".corrupt-" + utc_stamp();
    std::filesystem::path aside = base;
    std::error_code error;
    // Tries the base name, then base-1, base-2 and so on, until no entry has that name, not even a
    // dangling link.
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(aside, error)); ++n)
        aside = base + "-" + std::to_string(n);
    std::filesystem::rename(path_, aside, error);
    // A failed rename is only logged: the bad file stays in place, and the first successful write
    // replaces it.
    if (error) {
        Log::write("User defaults " + path_.string() + " are ignored because " + reason +
                   "; moving them aside failed (" + error.message() + "), so the next change replaces them");
    } else {
        Log::write("User defaults " + path_.string() + " were moved to " + aside.string() + " because " + reason +
                   "; starting with empty defaults");
    }
}

std::optional<Json::Value> UserDefaults::get(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    auto found = entries_.find(key);
    if (found == entries_.end())
        return std::nullopt;
    return *found;
}

bool UserDefaults::contains(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    return entries_.contains(key);
}

std::vector<std::string> UserDefaults::keys() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    for (const auto& item : entries_.items())
        keys.push_back(item.key());
    return keys;
}

Json::Value UserDefaults::entries() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}

bool UserDefaults::set(std::string_view key, Json::Value value)
{
    // A null value removes the key rather than storing null.
    if (value.is_null())
        return remove(key);
    // Checked before locking, so an invalid value throws without touching the entries or the file.
    check_storable(value);
    std::lock_guard lock(mutex_);
    auto found = entries_.find(key);
    // An unchanged value answers true and skips the write.
    if (found != entries_.end()) {
        // Compared as text: JSON's own equality takes 1 and 1.0 for the same value.
        if (Json::write(*found) == Json::write(value))
            return true;
        *found = std::move(value);
    } else {
        entries_[std::string(key)] = std::move(value);
    }
    // The change in memory stays even when the write fails; false reports the failure, and
    // last_write_error keeps its code.
    return write_locked();
}

runtime::Value UserDefaults::value(std::string_view key) const
{
    auto stored = get(key);
    // A missing key answers an empty runtime value.
    return stored ? ValueJson::from_json(*stored) : runtime::Value();
}

bool UserDefaults::set_value(std::string_view key, const runtime::Value& value)
{
    return set(key, ValueJson::to_json(value));
}

bool UserDefaults::set_values(const std::vector<std::pair<std::string, runtime::Value>>& values)
{
    // Every value is converted and checked before anything changes, so one bad value leaves all
    // the entries as they were, and the error names its key.
    std::vector<std::pair<std::string, Json::Value>> converted;
    for (const auto& [key, value] : values) {
        try {
            Json::Value json = ValueJson::to_json(value);
            check_storable(json);
            converted.emplace_back(key, std::move(json));
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument(std::string(e.what()) + " under the key \"" + key + "\"");
        }
    }
    std::lock_guard lock(mutex_);
    // Unlike set, nothing is compared, and the file is written once for the whole batch, even when
    // nothing changed.
    for (auto& [key, json] : converted) {
        if (json.is_null())
            entries_.erase(key);
        else
            entries_[key] = std::move(json);
    }
    return write_locked();
}

bool UserDefaults::remove(std::string_view key)
{
    std::lock_guard lock(mutex_);
    // Removing an absent key answers true without writing.
    if (entries_.erase(std::string(key)) == 0)
        return true;
    return write_locked();
}

bool UserDefaults::synchronize()
{
    std::lock_guard lock(mutex_);
    return write_locked();
}

bool UserDefaults::write_locked()
{
    try {
        std::error_code error;
        // The folder is made first, so the first save into a fresh config home can succeed.
        if (path_.has_parent_path() && !FileLocations::create_folder(path_.parent_path(), error))
            throw std::system_error(error, "cannot create the folder of " + path_.string());
        // The whole object is written each time, indented by two spaces and ending with a line
        // break.
        AtomicFile::write(path_, Json::write(entries_, 2) + "\n");
        last_write_error_.clear();
        return true;
    } catch (const std::system_error& failure) {
        last_write_error_ = failure.code();
        Log::write(std::string("User defaults were not saved: ") + failure.what());
        return false;
    } catch (const std::exception& failure) {
        // A failure with no error code of its own is recorded as io_error.
        last_write_error_ = std::make_error_code(std::errc::io_error);
        Log::write(std::string("User defaults were not saved: ") + failure.what());
        return false;
    }
}

std::error_code UserDefaults::last_write_error() const
{
    std::lock_guard lock(mutex_);
    return last_write_error_;
}

} // namespace qw::platform
