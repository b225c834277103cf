#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "lib/web/client/TransferEvent.h"
#include "lib/web/client/TransferSpec.h"

namespace qw::platform {
class RunLoop;
}

namespace qw::web::client {

// One hop of a request, shared by the main thread and the transport's worker. The worker
// reads the spec and posts events; they reach the handler on the main loop, one at a
// time, until the transfer is abandoned. The handler belongs to the main thread: it is
// called, replaced and let go of there only, so whatever it holds (the query and its
// values) never changes hands between threads.
class Transfer : public std::enable_shared_from_this<Transfer> {
public:
    using Handler = std::function<void(const TransferEvent&)>;

    Transfer(TransferSpec spec, platform::RunLoop& loop, Handler handler);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    const TransferSpec& spec() const { return spec_; }

    // Any thread: queues the event for the handler on the main loop.
    void post(TransferEvent event);

    // Main thread: hands the event to the handler unless the transfer was abandoned.
    void deliver(const TransferEvent& event);
    // Main thread: nothing more reaches the handler, which is let go of now; also tells
    // the worker to stop sending.
    void abandon();
    bool abandoned() const { return abandoned_.load(std::memory_order_acquire); }

private:
    const TransferSpec spec_;
    platform::RunLoop* loop_;
    Handler handler_;
    std::atomic<bool> abandoned_ { false };
};

} // namespace qw::web::client
