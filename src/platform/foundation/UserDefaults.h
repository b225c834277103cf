#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/foundation/Json.h"
#include "runtime/Value.h"

namespace qw::platform {

// The user's defaults: one JSON object in one file, read once when the defaults are
// made and written through, atomically, on every change. Values keep their kind (true
// and false, integers, floats, texts, lists, dictionaries, and null inside those) and
// dictionaries their key order; keys keep the order in which they were first set.
//
// Nothing here is fatal. A file that cannot be read or is not a JSON object is moved
// aside (to "<name>.corrupt-<UTC stamp>"), logged, and the defaults start empty; a
// failed write is logged and answered as false, and the values stay set in memory.
//
// Safe from any thread.
class UserDefaults {
public:
    explicit UserDefaults(std::filesystem::path file);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The program's defaults: $XDG_CONFIG_HOME/Quindleway/defaults.json.
    static UserDefaults& standard();
    static std::filesystem::path standard_path();

    const std::filesystem::path& path() const { return path_; }

    // The value stored under `key`, or nothing.
    std::optional<Json::Value> get(std::string_view key) const;
    bool contains(std::string_view key) const;
    std::vector<std::string> keys() const;
    // A copy of all entries, in order.
    Json::Value entries() const;

    // Stores `value` under `key` and writes the file; a null value removes the key.
    // Answers whether the file was written (true also when nothing changed). Throws
    // std::invalid_argument for a float that is not finite, anywhere in the value,
    // which JSON cannot keep.
    bool set(std::string_view key, Json::Value value);
    // The same for the object model's values (see ValueJson): value() answers nil for
    // a missing key, and set_value() with nil removes the key. set_value() throws
    // std::invalid_argument for a value that cannot be stored.
    runtime::Value value(std::string_view key) const;
    bool set_value(std::string_view key, const runtime::Value& value);

    // Stores every pair, in order, and writes the file once: all or nothing. A value that
    // cannot be stored throws std::invalid_argument (naming its key) before anything is
    // changed; a nil value removes its key.
    bool set_values(const std::vector<std::pair<std::string, runtime::Value>>& values);

    // Removes `key` and writes the file; answers as set() does.
    bool remove(std::string_view key);
    // Writes the file now; answers whether it was written.
    bool synchronize();
    // Why the last write of the file failed (ENOSPC for a full disk, ...); no error
    // after one that worked.
    std::error_code last_write_error() const;

private:
    void load();
    void move_aside(const std::string& reason);
    bool write_locked();

    std::filesystem::path path_;
    mutable std::mutex mutex_;
    Json::Value entries_;
    std::error_code last_write_error_;
};

} // namespace qw::platform
