/*
 * Keeps observers as shared records in a mutex-guarded list. A notification is delivered by
 * copying the matching records under the lock and then calling their blocks with the lock
 * released. The removed flag on each record stops a snapshot from calling an observer that was
 * removed during the delivery, and the snapshot's references keep its blocks alive meanwhile.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/NotificationObserver.h"
#include "platform/foundation/RunLoop.h"

namespace qw::platform {

NotificationCenter::NotificationCenter()
    : owner_(std::this_thread::get_id())
{
}

NotificationCenter& NotificationCenter::default_center()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::ObserverId NotificationCenter::add_observer(std::optional<std::string> name, runtime::Value object,
                                                                Block block)
{
    std::lock_guard lock(mutex_);
    const ObserverId id = next_id_++;
    auto observer = std::make_shared<Observer>();
    observer->id = id;
    observer->name = std::move(name);
    observer->object = std::move(object);
    observer->block = std::move(block);
    observers_.push_back(std::move(observer));
    return id;
}

NotificationObserver NotificationCenter::observe(std::optional<std::string> name, runtime::Value object, Block block)
{
    return NotificationObserver(*this, add_observer(std::move(name), std::move(object), std::move(block)));
}

bool NotificationCenter::remove_observer(ObserverId id)
{
    std::shared_ptr<Observer> gone;
    {
        std::lock_guard lock(mutex_);
        auto found = std::find_if(observers_.begin(), observers_.end(), [id](const auto& o) { return o->id == id; });
        if (found == observers_.end())
            return false;
        gone = std::move(*found);
        observers_.erase(found);
        // Set under the lock, so a delivery already holding this record skips it.
        gone->removed = true;
    }
    // The block goes outside the lock: what it holds may remove other observers. While
    // a delivery still runs it, the delivery's reference keeps it alive.
    return true;
}

std::size_t NotificationCenter::observer_count() const
{
    std::lock_guard lock(mutex_);
    return observers_.size();
}

void NotificationCenter::post(std::string_view name, runtime::Value object, runtime::Value user_info)
{
    post(Notification{std::string(name), std::move(object), std::move(user_info)});
}

void NotificationCenter::post(Notification notification)
{
    // Off the owner thread, the post is queued on the main run loop with this captured and
    // delivered there. With no main loop, it is delivered at once on the posting thread.
    if (std::this_thread::get_id() != owner_) {
        if (RunLoop* loop = RunLoop::main()) {
            loop->post([this, notification = std::move(notification)] { deliver(notification); });
            return;
        }
    }
    deliver(notification);
}

void NotificationCenter::deliver(const Notification& notification)
{
    std::vector<std::shared_ptr<Observer>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& observer : observers_) {
            // An observer without a name matches every name, and a nil object matches every
            // poster. An observer added after this snapshot first hears the next post.
            if (observer->name && *observer->name != notification.name)
                continue;
            if (!observer->object.isNil() && !observer->object.identical(notification.object))
                continue;
            matching.push_back(observer);
        }
    }
    for (const auto& observer : matching) {
        if (!observer->removed)
            observer->block(notification);
    }
}

} // namespace qw::platform
