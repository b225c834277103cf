#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "runtime/Value.h"

namespace qw::conveniences {

// Block observers registered on a notification centre through this list, so that one
// of them can be removed again and all of them listed. Observers registered on the
// centre in other ways are not in it. Belongs to the main thread.
class BlockObservers {
public:
    using ObserverId = platform::NotificationCenter::ObserverId;

    explicit BlockObservers(platform::NotificationCenter& center = platform::NotificationCenter::default_center())
        : center_(center)
    {
    }
    BlockObservers(const BlockObservers&) = delete;
    BlockObservers& operator=(const BlockObservers&) = delete;

    // Observes notifications of the name (any name when nothing) from the object (any
    // when nil); the block runs on the main thread. ArgumentError "no block given" for an
    // empty block, and nothing is registered.
    ObserverId observe(std::optional<std::string> name, runtime::Value object, platform::NotificationCenter::Block block);
    // Removes an observer of this list: answers it, or nothing when it is not in the list.
    std::optional<ObserverId> unobserve(ObserverId observer);
    const std::vector<ObserverId>& observers() const { return observers_; }
    void post(std::string_view name, runtime::Value object = {}, runtime::Value user_info = {});

private:
    platform::NotificationCenter& center_;
    std::vector<ObserverId> observers_;
};

// The user defaults by a symbol or text key of the same name. Writing goes to the file at
// once and answers whether it was written; a value the defaults cannot keep (a float
// that is not finite, a date, an object) raises ArgumentError naming the key, and
// nothing is stored.
runtime::Value defaults_get(const platform::UserDefaults& defaults, const runtime::Value& key);
bool defaults_set(platform::UserDefaults& defaults, const runtime::Value& key, const runtime::Value& value);

} // namespace qw::conveniences
