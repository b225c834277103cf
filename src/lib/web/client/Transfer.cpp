/*
 * Carries events from the transport's worker thread to the handler on the main run loop. Each
 * queued task captures a shared pointer to the transfer, keeping it alive until the task runs.
 * deliver drops everything once abandon has set the flag and cleared the handler.
 */
#include "lib/web/client/Transfer.h"

#include "platform/foundation/RunLoop.h"

namespace qw::web::client {

Transfer::Transfer(TransferSpec spec, platform::RunLoop& loop, Handler handler)
    : spec_(std::move(spec)), loop_(&loop), handler_(std::move(handler))
{
}

Transfer::~Transfer() = default;

void Transfer::post(TransferEvent event)
{
    if (abandoned())
        return;
    // shared_from_this needs the Transfer to be owned by a shared_ptr already.
    loop_->post([self = shared_from_this(), event = std::move(event)] { self->deliver(event); });
}

void Transfer::post_data(const char* bytes, std::size_t length)
{
    if (abandoned())
        return;
    bool first;
    {
        std::lock_guard lock(data_mutex_);
        // Only an empty buffer queues a task; bytes arriving later join that task, which swaps out
        // everything pending when it runs.
        first = pending_data_.empty();
        pending_data_.append(bytes, length);
    }
    if (!first)
        return;
    loop_->post([self = shared_from_this()] {
        TransferEvent event;
        event.kind = TransferEvent::Kind::data;
        {
            std::lock_guard lock(self->data_mutex_);
            event.chunk.swap(self->pending_data_);
        }
        self->deliver(event);
    });
}

void Transfer::deliver(const TransferEvent& event)
{
    if (abandoned() || !handler_)
        return;
    // The handler may abandon this transfer (and so let go of itself) while it runs.
    Handler keep = handler_;
    keep(event);
}

void Transfer::abandon()
{
    abandoned_.store(true, std::memory_order_release);
    // Clearing the handler here releases whatever it captured, on the main thread.
    handler_ = nullptr;
}

} // namespace qw::web::client
