#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "lib/web/client/TransferEvent.h"
#include "lib/web/client/TransferSpec.h"

namespace qw::platform {
class RunLoop;
}

namespace qw::web::client {

// One hop of a request, shared by the main thread and the transport's worker. The worker
// reads the hop's description and posts events; they reach the handler on the main loop, one at a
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
    // Worker: queues body bytes. Bytes that arrive while earlier ones still wait for the
    // main loop join them, so a fast download reaches the main loop in a few large
    // chunks instead of many small ones, still in order with the other events.
    void post_data(const char* bytes, std::size_t length);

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
    std::mutex data_mutex_;
    std::string pending_data_;
};

} // namespace qw::web::client
