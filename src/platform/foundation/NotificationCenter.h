#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/foundation/Notification.h"
#include "runtime/Value.h"

namespace qw::platform {

class NotificationObserver;

// Delivers posted notifications to the blocks observing them, in the order the
// observers were added. An observer may be limited to one name, to one posting object
// (matched by identity), or to both.
//
// Observers belong to the thread that made the centre (the main thread): a post from
// there is delivered at once, inside post(); a post from another thread is handed to the
// main run loop and delivered there. Removing an observer, or adding one, while a post
// is being delivered is safe: a removed observer gets nothing more, an added one gets
// the next post.
class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;
    using ObserverId = std::uint64_t;

    NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process's centre.
    static NotificationCenter& default_center();

    // Observes notifications named `name` (any name when nothing) from `object` (any
    // object when nil). Answers the observer's id for remove_observer().
    ObserverId add_observer(std::optional<std::string> name, runtime::Value object, Block block);
    // The same, as a token that removes the observer when it goes.
    NotificationObserver observe(std::optional<std::string> name, runtime::Value object, Block block);
    // Answers whether the observer was registered (removing twice answers false).
    bool remove_observer(ObserverId id);

    void post(std::string_view name, runtime::Value object = {}, runtime::Value user_info = {});
    void post(Notification notification);

    std::size_t observer_count() const;

private:
    struct Observer {
        ObserverId id;
        std::optional<std::string> name;
        runtime::Value object;
        Block block;
        std::atomic<bool> removed{false};
    };

    void deliver(const Notification& notification);

    std::thread::id owner_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Observer>> observers_;
    ObserverId next_id_ = 1;
};

} // namespace qw::platform
