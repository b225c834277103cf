/*
 * Keeps a small store in the user defaults under keys of the form identifier, "_" and key, so its
 * entries can be read, removed and listed apart from other defaults. set is a merge of one pair,
 * so every write goes through a single set_values call. all walks every default and rebuilds the
 * plain keys from the stored ones.
 */
#include "lib/conveniences/Persistence.h"

#include <stdexcept>

#include "lib/conveniences/App.h"
#include "platform/foundation/ValueJson.h"
#include "runtime/ArgumentError.h"
#include "runtime/Dictionary.h"

namespace qw::conveniences {

using runtime::Value;

Persistence& Persistence::shared()
{
    // A function-local static: it is built on the first call, reads the identifier then, and lasts
    // for the rest of the program.
    static Persistence store(platform::UserDefaults::standard(), App::identifier());
    return store;
}

std::string Persistence::storage_key(const Value& key) const
{
    return app_key_ + "_" + key.toText();
}

bool Persistence::set(const Value& key, const Value& value)
{
    return merge({{key, value}});
}

Value Persistence::get(const Value& key) const
{
    // Read anew from the stored form: a text answered is the caller's own copy.
    return storage_.value(storage_key(key));
}

bool Persistence::merge(const std::vector<std::pair<Value, Value>>& entries)
{
    std::vector<std::pair<std::string, Value>> values;
    for (const auto& [key, value] : entries)
        values.emplace_back(storage_key(key), value);
    try {
        // One call writes all pairs, so an invalid value leaves every key unchanged; the
        // ArgumentError carries the storage's message text.
        return storage_.set_values(values);
    } catch (const std::invalid_argument& e) {
        throw runtime::ArgumentError(e.what());
    }
}

Value Persistence::remove(const Value& key)
{
    std::string stored = storage_key(key);
    // The old value is read before removal so that it can be answered; it is nil when the key was
    // absent.
    Value old = storage_.value(stored);
    storage_.remove(stored);
    return old;
}

Value Persistence::all() const
{
    Value result = Value::dictionary();
    const std::string prefix = app_key_ + "_";
    const auto entries = storage_.entries();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const std::string& stored = it.key();
        // The test is on the identifier alone: for the identifier app, both app_volume and apple
        // pass; the first app_ found is then erased, so app_volume lists as volume and apple stays
        // apple.
        if (stored.rfind(app_key_, 0) != 0)
            continue;
        std::string key = stored;
        if (auto at = key.find(prefix); at != std::string::npos)
            key.erase(at, prefix.size());
        // Entries come back in their stored JSON form and are converted to runtime values here.
        result.asDictionary().set(Value(key), platform::ValueJson::from_json(it.value()));
    }
    return result;
}

} // namespace qw::conveniences
