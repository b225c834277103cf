#include "platform/foundation/GLibRunLoop.h"

#include <utility>
#include <vector>

#include <glib.h>

namespace qw::platform {

struct GLibRunLoop::Source {
    GSource base;
    GLibRunLoop* loop;
};

GLibRunLoop::GLibRunLoop(GMainContext* context)
    : context_(g_main_context_ref(context ? context : g_main_context_default()))
    , loop_(g_main_loop_new(context_, FALSE))
{
    static GSourceFuncs funcs = {&GLibRunLoop::prepare, &GLibRunLoop::check, &GLibRunLoop::dispatch, nullptr, nullptr, nullptr};
    source_ = g_source_new(&funcs, sizeof(Source));
    reinterpret_cast<Source*>(source_)->loop = this;
    g_source_set_name(source_, "Quindleway run loop");
    // A modal dialog run from inside a callback iterates the context again; posted work
    // has to keep running there.
    g_source_set_can_recurse(source_, TRUE);
    g_source_attach(source_, context_);
}

GLibRunLoop::~GLibRunLoop()
{
    g_source_destroy(source_);
    g_source_unref(source_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

RunLoop::Duration GLibRunLoop::now() const
{
    return std::chrono::microseconds(g_get_monotonic_time());
}

void GLibRunLoop::run()
{
    g_main_loop_run(loop_);
}

void GLibRunLoop::quit()
{
    g_main_loop_quit(loop_);
}

void GLibRunLoop::wake()
{
    // On the thread that is iterating the context the source is asked for its timeout
    // again before the next poll: no wake-up needed (a hidden window's timers then cost
    // one poll a tick instead of two).
    if (g_main_context_is_owner(context_))
        return;
    g_main_context_wakeup(context_);
}

bool GLibRunLoop::ready(int* timeout) const
{
    if (has_posted_work()) {
        *timeout = 0;
        return true;
    }
    const auto next = next_fire_time();
    if (!next) {
        *timeout = -1;
        return false;
    }
    const Duration left = *next - now();
    if (left <= Duration::zero()) {
        *timeout = 0;
        return true;
    }
    // Rounded up: waking before the timer is due would only spin.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    *timeout = ms > G_MAXINT ? G_MAXINT : static_cast<int>(ms);
    return false;
}

namespace {

GIOCondition condition(unsigned events)
{
    unsigned c = G_IO_ERR | G_IO_HUP;
    if (events & SocketWatch::readable)
        c |= G_IO_IN;
    if (events & SocketWatch::writable)
        c |= G_IO_OUT;
    return static_cast<GIOCondition>(c);
}

} // namespace

void GLibRunLoop::socket_watch_added(SocketWatch::State& watch)
{
    watch.tag = g_source_add_unix_fd(source_, watch.fd, condition(watch.events));
}

void GLibRunLoop::socket_watch_changed(SocketWatch::State& watch)
{
    g_source_modify_unix_fd(source_, watch.tag, condition(watch.events));
}

void GLibRunLoop::socket_watch_removed(SocketWatch::State& watch)
{
    g_source_remove_unix_fd(source_, watch.tag);
    watch.tag = nullptr;
}

bool GLibRunLoop::socket_ready() const
{
    for (const auto& watch : socket_watches()) {
        if (g_source_query_unix_fd(source_, watch->tag) != 0)
            return true;
    }
    return false;
}

int GLibRunLoop::prepare(GSource* source, int* timeout)
{
    return reinterpret_cast<Source*>(source)->loop->ready(timeout);
}

int GLibRunLoop::check(GSource* source)
{
    int timeout = 0;
    GLibRunLoop* loop = reinterpret_cast<Source*>(source)->loop;
    return loop->ready(&timeout) || loop->socket_ready();
}

int GLibRunLoop::dispatch(GSource* source, int (*)(void*), void*)
{
    GLibRunLoop* loop = reinterpret_cast<Source*>(source)->loop;
    // What the poll found is read before the turn: a callback of the turn may remove a
    // watch, and a removed watch's tag can no longer be asked.
    std::vector<std::pair<std::shared_ptr<SocketWatch::State>, unsigned>> ready;
    for (const auto& watch : loop->socket_watches()) {
        const unsigned found = g_source_query_unix_fd(source, watch->tag);
        if (found != 0)
            ready.emplace_back(watch, socket_events(found));
    }
    loop->run_turn();
    for (const auto& [watch, events] : ready)
        dispatch_socket(watch, events);
    return G_SOURCE_CONTINUE;
}

} // namespace qw::platform
