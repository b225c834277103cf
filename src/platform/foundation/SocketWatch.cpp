/*
 * Each handle call forwards to the loop that holds the watch state, and does nothing once that
 * loop has let go of it.
 */
#include "platform/foundation/SocketWatch.h"

#include "platform/foundation/RunLoop.h"

namespace qw::platform {

SocketWatch& SocketWatch::operator=(SocketWatch&& other) noexcept
{
    if (this != &other) {
        // The watch this handle already held is cancelled first, so assignment never leaves it
        // running unowned.
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

void SocketWatch::set_events(unsigned events)
{
    if (state_ && state_->loop)
        state_->loop->rewatch(*state_, events);
}

void SocketWatch::cancel()
{
    if (state_ && state_->loop)
        state_->loop->unwatch(*state_);
    state_.reset();
}

} // namespace qw::platform
