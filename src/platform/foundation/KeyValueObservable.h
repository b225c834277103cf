#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Value.h"

namespace qw::runtime {
class Object;
}

namespace qw::platform {

// What kind of change a key-value announcement reports.
enum class KeyValueChange { setting = 1, insertion = 2, removal = 3, replacement = 4 };

// Which values a change carries: the new value, the old value, or both (the default).
enum KeyValueObservingOptions : int { observe_new = 1, observe_old = 2 };

// The keys of a change dictionary.
inline constexpr std::string_view change_kind_key = "kind";
inline constexpr std::string_view change_new_key = "new";
inline constexpr std::string_view change_old_key = "old";
inline constexpr std::string_view change_indexes_key = "indexes";

// An object that announces changes of some of its properties to observers: for a plain
// property the old and the new value, for an ordered to-many property also the kind of
// change and the sorted indexes it touched. A change is a dictionary under the keys
// above: the kind (1 to 4), the old and the new value as the options ask (for an
// insertion the new value lists the inserted elements and the old one is nil, a removal
// the reverse), and for a to-many change the list of indexes.
//
// Observers are either objects of the object model, called by name with
// observeValueForKeyPath:ofObject:change:context: and held weakly (an observer that is
// gone is never called and its registration is dropped), or C++ callbacks. A property
// that nobody observes costs one pointer test per change. Belongs to the main thread.
class KeyValueObservable {
public:
    using Callback = std::function<void(std::string_view key_path, const runtime::Value& change)>;
    using RegistrationId = std::uint64_t;

    virtual ~KeyValueObservable();

    // Whether the object announces changes of the key path.
    virtual bool announces(std::string_view key_path) const = 0;

    // Registers an observer object. ArgumentError naming the class and the key path
    // when the object does not announce it. Registering the same observer twice makes
    // two registrations.
    void add_observer(const runtime::Value& observer, std::string_view key_path, int options = observe_new | observe_old,
                      runtime::Value context = {});
    // Removes the latest registration of the observer for the key path; false when there
    // is none.
    bool remove_observer(const runtime::Value& observer, std::string_view key_path);
    // The same for a callback; the id removes it again.
    RegistrationId add_callback(std::string_view key_path, Callback callback, int options = observe_new | observe_old);
    bool remove_callback(RegistrationId id);

    bool is_observed(std::string_view key_path) const;

protected:
    // Whether anything observes the object: the one test a change costs without observers.
    bool has_observers() const { return registrations_ != nullptr; }
    // The object the observers are told about (`ofObject:`).
    virtual runtime::Value announcing_object() const = 0;

    // Announce a change; the values are made only when somebody observes the key path.
    void announce_setting(std::string_view key_path, const std::function<runtime::Value()>& old_value,
                          const std::function<runtime::Value()>& new_value);
    void announce_collection(std::string_view key_path, KeyValueChange kind,
                             const std::function<runtime::Value()>& old_values,
                             const std::function<runtime::Value()>& new_values, std::vector<std::int64_t> indexes);

private:
    struct Registration {
        RegistrationId id;
        std::string key_path;
        int options;
        bool by_name;
        std::weak_ptr<runtime::Object> observer;
        runtime::Value context;
        Callback callback;
    };

    void announce(std::string_view key_path, KeyValueChange kind, const std::function<runtime::Value()>& old_value,
                  const std::function<runtime::Value()>& new_value, const std::vector<std::int64_t>* indexes);
    void check_announced(std::string_view key_path) const;

    std::unique_ptr<std::vector<Registration>> registrations_;
    RegistrationId next_id_ = 1;
};

// A callback registration that ends with this object. The observed object is held
// weakly: if it goes first, nothing is left to remove. Movable.
class KeyValueObserver {
public:
    KeyValueObserver() = default;
    // ArgumentError as add_observer when the object does not announce the key path, or
    // is not a KeyValueObservable.
    KeyValueObserver(const std::shared_ptr<runtime::Object>& object, std::string_view key_path,
                     KeyValueObservable::Callback callback,
                     int options = observe_new | observe_old);
    KeyValueObserver(KeyValueObserver&& other) noexcept;
    KeyValueObserver& operator=(KeyValueObserver&& other) noexcept;
    ~KeyValueObserver();

    void reset();
    bool is_active() const { return !object_.expired() && id_ != 0; }

private:
    std::weak_ptr<runtime::Object> object_;
    KeyValueObservable::RegistrationId id_ = 0;
};

} // namespace qw::platform
