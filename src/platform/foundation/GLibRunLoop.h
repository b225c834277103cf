#pragma once

#include "platform/foundation/RunLoop.h"

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GSource GSource;

namespace qw::platform {

// The program's run loop: timers and posted work run from one source on a GLib main
// context (the default one unless another is given), so they also run while GTK
// iterates that context itself, for example inside a modal dialog. The loop's time is
// GLib's monotonic clock. Watched sockets are polled by the same source.
class GLibRunLoop final : public RunLoop {
public:
    explicit GLibRunLoop(GMainContext* context = nullptr);
    ~GLibRunLoop() override;

    Duration now() const override;

    // Runs the main loop until quit() is called.
    void run();
    // Makes run() return; safe from any thread and before run() starts.
    void quit();

    GMainContext* context() const { return context_; }

protected:
    void wake() override;
    void socket_watch_added(SocketWatch::State& watch) override;
    void socket_watch_changed(SocketWatch::State& watch) override;
    void socket_watch_removed(SocketWatch::State& watch) override;

private:
    struct Source;
    static int prepare(GSource* source, int* timeout);
    static int check(GSource* source);
    static int dispatch(GSource* source, int (*)(void*), void*);
    bool ready(int* timeout) const;
    bool socket_ready() const;

    GMainContext* context_;
    GMainLoop* loop_;
    GSource* source_;
};

} // namespace qw::platform
