/*
 * Ties an observer's registration to the life of a token holding its centre and id. The observer
 * is removed at most once, on reset or destruction, and a move hands the registration over and
 * leaves the source inactive.
 */
#pragma once

#include <utility>

#include "platform/foundation/NotificationCenter.h"

namespace qw::platform {

// An observer's registration that ends with this token (or with reset()). Movable.
class NotificationObserver {
public:
    NotificationObserver() = default;
    NotificationObserver(NotificationCenter& center, NotificationCenter::ObserverId id) : center_(&center), id_(id) {}
    NotificationObserver(NotificationObserver&& other) noexcept
        : center_(std::exchange(other.center_, nullptr)), id_(other.id_)
    {
    }
    NotificationObserver& operator=(NotificationObserver&& other) noexcept
    {
        if (this != &other) {
            // Ends the registration this token already held before taking the other's, so the old
            // observer is not left registered with no token.
            reset();
            center_ = std::exchange(other.center_, nullptr);
            id_ = other.id_;
        }
        return *this;
    }
    ~NotificationObserver() { reset(); }

    void reset()
    {
        // Clearing center_ before the call makes a later reset, or the destructor after one, do
        // nothing.
        if (center_)
            std::exchange(center_, nullptr)->remove_observer(id_);
    }
    bool is_active() const { return center_ != nullptr; }
    NotificationCenter::ObserverId id() const { return id_; }

private:
    NotificationCenter* center_ = nullptr;
    NotificationCenter::ObserverId id_ = 0;
};

} // namespace qw::platform
