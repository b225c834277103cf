#pragma once

#include <functional>
#include <memory>

namespace qw::platform {

class RunLoop;

// A caller's hold on a socket watched by a run loop (RunLoop::watch_socket). Unlike a
// timer handle, the handle owns the watch: destroying it, or cancel(), stops the
// watching. The socket itself stays the caller's to close, after the watch is gone.
// A handle may outlive its loop; it then does nothing.
class SocketWatch {
public:
    // What a socket is ready for, as bits. `error` (an error or a hang-up on the socket)
    // is reported whatever was asked for.
    enum Events : unsigned { none = 0, readable = 1, writable = 2, error = 4 };
    using Handler = std::function<void(unsigned ready)>;

    struct State {
        RunLoop* loop = nullptr;
        int fd = -1;
        unsigned events = none;
        Handler handler;
        // The loop's own mark for the watch (a GLib tag).
        void* tag = nullptr;
    };

    SocketWatch() = default;
    explicit SocketWatch(std::shared_ptr<State> state) : state_(std::move(state)) {}
    SocketWatch(SocketWatch&&) noexcept = default;
    SocketWatch& operator=(SocketWatch&& other) noexcept;
    SocketWatch(const SocketWatch&) = delete;
    SocketWatch& operator=(const SocketWatch&) = delete;
    ~SocketWatch() { cancel(); }

    // Changes what the socket is watched for.
    void set_events(unsigned events);
    void cancel();
    bool is_active() const { return state_ && state_->loop; }
    unsigned events() const { return state_ ? state_->events : none; }

private:
    std::shared_ptr<State> state_;
};

} // namespace qw::platform
