#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/LogCapture.h"
#include "platform/foundation/GLibRunLoop.h"
#include "platform/foundation/ModalSession.h"

using namespace std::chrono_literals;
using qw::platform::GLibRunLoop;
using qw::platform::LogCapture;
using qw::platform::ModalSession;
using qw::platform::SocketWatch;
using qw::platform::Timer;
using qw::platform::TimerHandle;

namespace {

// Each test runs its loop on a context of its own, with a GLib timeout as a safety net
// so that a fault ends the test instead of hanging it. Timing is only ever asserted as
// order, never as durations.
class GLibRunLoopTest : public ::testing::Test {
protected:
    GLibRunLoopTest()
        : context_(g_main_context_new())
    {
    }
    ~GLibRunLoopTest() override
    {
        loop_.reset();
        g_main_context_unref(context_);
    }

    GLibRunLoop& loop()
    {
        if (!loop_)
            loop_ = std::make_unique<GLibRunLoop>(context_);
        return *loop_;
    }

    // Runs the loop until quit(); answers false when the safety net ended it.
    bool run()
    {
        struct Net {
            GLibRunLoop* loop;
            bool fired = false;
        } net{&loop()};
        GSource* timeout = g_timeout_source_new(5000);
        g_source_set_callback(
            timeout,
            [](gpointer data) -> gboolean {
                auto* n = static_cast<Net*>(data);
                n->fired = true;
                n->loop->quit();
                return G_SOURCE_REMOVE;
            },
            &net, nullptr);
        g_source_attach(timeout, context_);
        loop().run();
        g_source_destroy(timeout);
        g_source_unref(timeout);
        return !net.fired;
    }

    GMainContext* context_;
    std::unique_ptr<GLibRunLoop> loop_;
};

} // namespace

TEST_F(GLibRunLoopTest, FiresTimersInOrderAndSkipsCancelledOnes)
{
    // Delays are far apart: each is measured from its own scheduling call, and a loaded
    // machine may pause between those calls.
    std::vector<std::string> fired;
    loop().schedule_once(120ms, [&] {
        fired.push_back("120");
        loop().schedule_once(30ms, [&] { loop().quit(); });
    });
    loop().schedule_once(40ms, [&] { fired.push_back("40"); });
    TimerHandle cancelled = loop().schedule_once(80ms, [&] { fired.push_back("cancelled"); });
    loop().schedule_once(0ms, [&] { fired.push_back("0"); });
    cancelled.cancel();
    EXPECT_TRUE(fired.empty());
    ASSERT_TRUE(run());
    EXPECT_EQ(fired, (std::vector<std::string>{"0", "40", "120"}));
}

TEST_F(GLibRunLoopTest, RepeatingTimerAndSelfReArmingChain)
{
    int repeats = 0;
    int chain = 0;
    loop().schedule_repeating(5ms, [&](Timer& timer) {
        if (++repeats == 3)
            timer.cancel();
    });
    std::function<void()> step = [&] {
        if (++chain < 3)
            loop().schedule_once(5ms, step);
    };
    loop().schedule_once(5ms, step);
    std::function<void()> wait_for_both = [&] {
        if (repeats >= 3 && chain >= 3)
            loop().quit();
        else
            loop().schedule_once(2ms, wait_for_both);
    };
    loop().schedule_once(0ms, wait_for_both);
    ASSERT_TRUE(run());
    loop().schedule_once(30ms, [&] { loop().quit(); });
    ASSERT_TRUE(run());
    EXPECT_EQ(repeats, 3);
    EXPECT_EQ(chain, 3);
}

TEST_F(GLibRunLoopTest, TimersWaitWhileAModalDialogIteratesTheContext)
{
    std::vector<std::string> ran;
    loop().schedule_once(0ms, [&] {
        // Stands in for a modal dialog: a nested main loop on the same context, ended
        // by an ordinary GLib timeout.
        ModalSession alert(loop());
        loop().schedule_once(0ms, [&] { ran.push_back("timer"); });
        std::atomic<bool> posted_ran{false};
        std::thread poster([&] {
            loop().post([&] {
                ran.push_back("posted during alert");
                posted_ran = true;
            });
        });
        // The dialog closes once the posted work has run and a few of its own GLib
        // ticks have passed, with the timer due all along.
        struct Dialog {
            GMainLoop* loop;
            std::atomic<bool>* posted_ran;
            int ticks = 0;
        } dialog{g_main_loop_new(context_, FALSE), &posted_ran};
        GSource* tick = g_timeout_source_new(5);
        g_source_set_callback(
            tick,
            [](gpointer data) -> gboolean {
                auto* d = static_cast<Dialog*>(data);
                if (++d->ticks >= 4 && *d->posted_ran) {
                    g_main_loop_quit(d->loop);
                    return G_SOURCE_REMOVE;
                }
                return G_SOURCE_CONTINUE;
            },
            &dialog, nullptr);
        g_source_attach(tick, context_);
        g_main_loop_run(dialog.loop);
        poster.join();
        g_source_destroy(tick);
        g_source_unref(tick);
        g_main_loop_unref(dialog.loop);
        ran.push_back("alert closed");
    });
    loop().schedule_repeating(2ms, [&] {
        if (ran.size() == 3)
            loop().quit();
    });
    ASSERT_TRUE(run());
    EXPECT_EQ(ran, (std::vector<std::string>{"posted during alert", "alert closed", "timer"}));
}

TEST_F(GLibRunLoopTest, ThrowingCallbackIsLoggedAndTheLoopCarriesOn)
{
    LogCapture log;
    bool after = false;
    loop().schedule_once(1ms, [] { throw std::runtime_error("tick failed"); });
    loop().schedule_once(5ms, [&] {
        after = true;
        loop().quit();
    });
    ASSERT_TRUE(run());
    EXPECT_TRUE(after);
    EXPECT_TRUE(log.contains("Exception in timer: tick failed"));
}

TEST_F(GLibRunLoopTest, WorkPostedFromOtherThreadsRunsOnTheLoopThreadInOrder)
{
    const auto loop_thread = std::this_thread::get_id();
    constexpr int per_thread = 200;
    std::vector<int> first, second;
    std::atomic<int> done{0};
    bool all_on_loop_thread = true;
    auto producer = [&](std::vector<int>& into) {
        for (int i = 0; i < per_thread; ++i) {
            loop().post([&, i] {
                all_on_loop_thread = all_on_loop_thread && std::this_thread::get_id() == loop_thread;
                into.push_back(i);
                if (i == per_thread - 1 && ++done == 2)
                    loop().quit();
            });
        }
    };
    loop();
    std::thread a(producer, std::ref(first));
    std::thread b(producer, std::ref(second));
    ASSERT_TRUE(run());
    a.join();
    b.join();
    EXPECT_TRUE(all_on_loop_thread);
    ASSERT_EQ(first.size(), static_cast<std::size_t>(per_thread));
    ASSERT_EQ(second.size(), static_cast<std::size_t>(per_thread));
    for (int i = 0; i < per_thread; ++i) {
        EXPECT_EQ(first[i], i);
        EXPECT_EQ(second[i], i);
    }
}

TEST_F(GLibRunLoopTest, ServesAWatchedSocketAndStopsOnceTheWatchEnds)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
    std::string received;
    SocketWatch watch = loop().watch_socket(pair[0], SocketWatch::readable, [&](unsigned) {
        char buffer[16];
        const auto n = ::read(pair[0], buffer, sizeof buffer);
        received.append(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
        if (received == "ab") {
            watch.cancel();
            loop().quit();
        }
    });
    // The writes come from the loop itself, one turn apart.
    loop().schedule_once(0ms, [&] { ASSERT_EQ(::write(pair[1], "a", 1), 1); });
    loop().schedule_once(20ms, [&] { ASSERT_EQ(::write(pair[1], "b", 1), 1); });
    ASSERT_TRUE(run());
    EXPECT_EQ(received, "ab");
    EXPECT_EQ(loop().socket_watch_count(), 0u);

    // Writable from the start; switched off, the loop goes back to waiting for its timers.
    int writable = 0;
    SocketWatch out = loop().watch_socket(pair[1], SocketWatch::writable, [&](unsigned ready) {
        EXPECT_TRUE(ready & SocketWatch::writable);
        ++writable;
        out.set_events(SocketWatch::none);
    });
    loop().schedule_once(30ms, [&] { loop().quit(); });
    ASSERT_TRUE(run());
    EXPECT_EQ(writable, 1);
    out.cancel();
    ::close(pair[0]);
    ::close(pair[1]);
}
