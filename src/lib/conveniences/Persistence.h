#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/UserDefaults.h"
#include "runtime/Value.h"

namespace qw::conveniences {

// A small key-value store in the user defaults (Cushion::Persistence): each entry is kept
// under the application's identifier, "_" and its key, so that the store's entries can
// be told apart from the other defaults and listed together. Every write goes to the
// file at once. A symbol key and the text of the same name are one entry.
class Persistence {
public:
    // The store in the standard user defaults under the application's bundle identifier,
    // read once.
    static Persistence& shared();

    Persistence(platform::UserDefaults& storage, std::string app_key)
        : storage_(storage), app_key_(std::move(app_key))
    {
    }

    const std::string& app_key() const { return app_key_; }
    platform::UserDefaults& storage() const { return storage_; }
    // "ID_volume" for the key volume.
    std::string storage_key(const runtime::Value& key) const;

    // Stores the value and answers whether the file was written. A value the defaults
    // cannot keep (a float that is not finite, a date, an object) raises ArgumentError
    // naming the key, and nothing is stored.
    bool set(const runtime::Value& key, const runtime::Value& value);
    // The stored value (a text as a copy of its own), or nil.
    runtime::Value get(const runtime::Value& key) const;
    // Stores every pair in one write, all or nothing: a value that cannot be kept raises
    // ArgumentError naming its key and leaves every key as it was.
    bool merge(const std::vector<std::pair<runtime::Value, runtime::Value>>& entries);
    // Removes the entry and answers the value it had, or nil.
    runtime::Value remove(const runtime::Value& key);
    // A new dictionary of the entries whose stored key begins with the identifier, by
    // key with the first "ID_" taken out.
    runtime::Value all() const;

private:
    platform::UserDefaults& storage_;
    std::string app_key_;
};

} // namespace qw::conveniences
