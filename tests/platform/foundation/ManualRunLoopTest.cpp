/*
 * Drives ManualRunLoop by hand to pin down how a run loop handles timers, posted work, modal
 * sessions and socket watches. advance moves the fake clock forward and fires each timer at its
 * own fire time, while run_until_idle runs only what is already due. TimerHandle and SocketWatch
 * are handles that stay harmless after their timer, watch or loop is gone. Blocks are owned by the
 * loop until they fire or are cancelled, which the tests watch through weak_ptr payloads.
 * Exceptions from blocks are logged, not propagated. RunLoop::install_main records a loop as the
 * main one until it is destroyed or replaced.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/LogCapture.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/ModalSession.h"
#include "platform/foundation/ScopeGuard.h"

using namespace std::chrono_literals;
using qw::platform::LogCapture;
using qw::platform::ManualRunLoop;
using qw::platform::ModalSession;
using qw::platform::RunLoop;
using qw::platform::ScopeGuard;
using qw::platform::SocketWatch;
using qw::platform::Timer;
using qw::platform::TimerHandle;

// Timers fire by fire time, and timers due at the same time fire in the order they were scheduled;
// scheduling and posting only queue work.
TEST(ManualRunLoop, FiresTimersInFireTimeThenSchedulingOrderAndNeverInsideTheCall)
{
    ManualRunLoop loop;
    std::vector<std::string> fired;
    loop.schedule_once(30ms, [&] { fired.push_back("c 30"); });
    loop.schedule_once(10ms, [&] { fired.push_back("a 10"); });
    loop.schedule_once(10ms, [&] { fired.push_back("b 10"); });
    loop.schedule_once(0ms, [&] { fired.push_back("zero"); });
    loop.schedule_once(-5ms, [&] { fired.push_back("negative"); });
    loop.post([&] { fired.push_back("posted"); });
    EXPECT_TRUE(fired.empty());

    // Posted work runs first here, then the timers already due; a zero or negative delay counts as
    // due now.
    loop.run_until_idle();
    EXPECT_EQ(fired, (std::vector<std::string>{"posted", "zero", "negative"}));
    // 9ms is still short of the 10ms timers, so nothing new fires.
    loop.advance(9ms);
    EXPECT_EQ(fired.size(), 3u);
    // The extra 1ms reaches 10ms, where "a" and "b" fire in scheduling order; the following hour
    // covers "c" at 30ms.
    loop.advance(1ms);
    loop.advance(1h);
    EXPECT_EQ(fired, (std::vector<std::string>{"posted", "zero", "negative", "a 10", "b 10", "c 30"}));
    EXPECT_EQ(loop.scheduled_timer_count(), 0u);
}

TEST(ManualRunLoop, AdvanceStopsAtEachFireTimeAndMovesTheClock)
{
    ManualRunLoop loop;
    const auto start = loop.clock().now();
    std::vector<std::chrono::nanoseconds> times;
    // The one-shot records its elapsed time negated, so its entry can be told apart from the
    // repeating timer's in the list.
    TimerHandle every = loop.schedule_repeating(1s, [&] { times.push_back(loop.clock().now() - start); });
    loop.schedule_once(1500ms, [&] { times.push_back(-(loop.clock().now() - start)); });

    // Over 3.5s the loop stops at 1s, 1.5s, 2s and 3s, which is four firings. The clock ends at
    // 3.5s, so the next repeat at 4s is 500ms away.
    EXPECT_EQ(loop.advance(3500ms), 4u);
    EXPECT_EQ(times, (std::vector<std::chrono::nanoseconds>{1s, -1500ms, 2s, 3s}));
    EXPECT_EQ(loop.clock().now() - start, 3500ms);
    EXPECT_EQ(loop.time_to_next_timer(), std::optional<std::chrono::nanoseconds>(500ms));
    every.cancel();
    EXPECT_EQ(loop.time_to_next_timer(), std::nullopt);
}

TEST(ManualRunLoop, OneShotTimerKeepsItsBlockUntilItFiresOrIsCancelled)
{
    ManualRunLoop loop;
    auto fired_payload = std::make_shared<int>(1);
    auto cancelled_payload = std::make_shared<int>(2);
    std::weak_ptr<int> fired_watch = fired_payload, cancelled_watch = cancelled_payload;
    int fired = 0;
    // Each block owns a shared payload; its weak_ptr expires once the loop has destroyed the
    // block.
    TimerHandle kept = loop.schedule_once(10ms, [&fired, p = std::move(fired_payload)] { fired += *p; });
    TimerHandle dropped = loop.schedule_once(10ms, [&fired, p = std::move(cancelled_payload)] { fired += *p; });

    EXPECT_FALSE(fired_watch.expired());
    EXPECT_TRUE(kept.is_valid());
    // Cancelling destroys the block at once and invalidates the handle; the second cancel does
    // nothing.
    dropped.cancel();
    EXPECT_TRUE(cancelled_watch.expired());
    EXPECT_FALSE(dropped.is_valid());
    dropped.cancel();

    // Firing a one-shot also releases its block and invalidates its handle, so later cancels,
    // including one on a default handle, are no-ops.
    loop.advance(10ms);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(fired_watch.expired());
    EXPECT_FALSE(kept.is_valid());
    kept.cancel();
    TimerHandle().cancel();
}

TEST(ManualRunLoop, RepeatingTimerStopsItselfFromInsideItsBlock)
{
    ManualRunLoop loop;
    auto payload = std::make_shared<int>(0);
    std::weak_ptr<int> watch = payload;
    int count = 0;
    // The block cancels its own timer on the third tick but is not destroyed until it returns, so
    // its captured payload is still usable.
    loop.schedule_repeating(100ms, [&count, payload](Timer& timer) {
        ++count;
        if (count == 3) {
            timer.cancel();
            // Still alive while the block runs.
            ++*payload;
        }
    });
    // After this reset the block holds the only reference, so the expiry check below shows that
    // the block was released after the self-cancel.
    payload.reset();
    loop.advance(1s);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(loop.scheduled_timer_count(), 0u);
}

TEST(ManualRunLoop, CancellingAnotherTimerDueInTheSameTurn)
{
    ManualRunLoop loop;
    std::vector<int> fired;
    TimerHandle second;
    // Both timers are due at 10ms. The first cancels the second before its turn, and the second
    // must then be skipped even though it was already due.
    loop.schedule_once(10ms, [&] {
        fired.push_back(1);
        second.cancel();
    });
    second = loop.schedule_once(10ms, [&] { fired.push_back(2); });
    loop.advance(20ms);
    EXPECT_EQ(fired, std::vector<int>{1});
}

// The payload is held only by the one-shot block, so destroying the loop with timers still pending
// must release it, clear the main loop and leave both handles inert.
TEST(ManualRunLoop, HandlesOutliveTheirLoopSafely)
{
    auto payload = std::make_shared<int>(0);
    std::weak_ptr<int> watch = payload;
    TimerHandle once, every;
    {
        ManualRunLoop loop;
        RunLoop::install_main(&loop);
        EXPECT_EQ(RunLoop::main(), &loop);
        once = loop.schedule_once(1s, [payload] {});
        every = loop.schedule_repeating(1s, [] {});
        payload.reset();
    }
    EXPECT_EQ(RunLoop::main(), nullptr);
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(once.is_valid());
    once.cancel();
    every.cancel();
}

TEST(ManualRunLoop, DestroyingTheLoopWhileABlockHoldsACancellingGuard)
{
    TimerHandle other;
    {
        ManualRunLoop loop;
        other = loop.schedule_once(2s, [] {});
        // The guard's destructor cancels another timer, so that cancel runs while the loop is
        // destroying its blocks.
        struct CancelsOnDestruction {
            TimerHandle* handle;
            ~CancelsOnDestruction() { handle->cancel(); }
        };
        auto guard = std::make_shared<CancelsOnDestruction>(&other);
        loop.schedule_once(1s, [guard] {});
        // The 1s block now holds the only reference to the guard, so the guard dies with the
        // block.
        guard.reset();
        EXPECT_TRUE(other.is_valid());
    }
    EXPECT_FALSE(other.is_valid());
}

TEST(ManualRunLoop, HandlesOutliveTheirLoopSafelyAfterFiring)
{
    // Even when both timers have fired and the loop is gone, both handles report invalid and
    // cancel does nothing.
    TimerHandle once, every;
    {
        ManualRunLoop loop;
        once = loop.schedule_once(1s, [] {});
        every = loop.schedule_repeating(1s, [] {});
        loop.advance(1s);
    }
    EXPECT_FALSE(once.is_valid());
    EXPECT_FALSE(every.is_valid());
    once.cancel();
    every.cancel();
}

// Each exception is logged with a prefix for posted work or timers; anything not derived from
// std::exception is logged as an unknown exception.
TEST(ManualRunLoop, ThrowingCallbacksAreLoggedAndTheLoopCarriesOn)
{
    LogCapture log;
    ManualRunLoop loop;
    std::vector<std::string> ran;
    loop.post([] { throw std::runtime_error("posted 100% broken"); });
    loop.post([&] { ran.push_back("posted after"); });
    loop.schedule_once(1ms, [] { throw std::logic_error("timer broken"); });
    loop.schedule_once(1ms, [] { throw 42; });
    loop.schedule_once(1ms, [&] { ran.push_back("timer after"); });
    int repeats = 0;
    // The repeating timer keeps its schedule although every tick throws: 3ms at 1ms spacing gives
    // three ticks.
    loop.schedule_repeating(1ms, [&] {
        ++repeats;
        throw std::runtime_error("again");
    });

    loop.advance(3ms);
    EXPECT_EQ(ran, (std::vector<std::string>{"posted after", "timer after"}));
    EXPECT_EQ(repeats, 3);
    EXPECT_TRUE(log.contains("Exception in posted work: posted 100% broken"));
    EXPECT_TRUE(log.contains("Exception in timer: timer broken"));
    EXPECT_TRUE(log.contains("Exception in timer: unknown exception"));
}

TEST(ManualRunLoop, ChainReArmedInAScopeGuardSurvivesAFailingStep)
{
    LogCapture log;
    ManualRunLoop loop;
    std::vector<int> ticks;
    // The ScopeGuard re-arms the next tick from its destructor, which also runs while the throw
    // from tick 2 unwinds, so 4s yields four ticks.
    std::function<void()> tick = [&] {
        ScopeGuard rearm([&] { loop.schedule_once(1s, tick); });
        ticks.push_back(static_cast<int>(ticks.size()) + 1);
        if (ticks.size() == 2)
            throw std::runtime_error("save failed");
    };
    loop.schedule_once(1s, tick);
    loop.advance(4s);
    EXPECT_EQ(ticks, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(log.contains("save failed"));

    bool ran = false;
    {
        // dismiss stops the guard's action from running on destruction.
        ScopeGuard guard([&] { ran = true; });
        guard.dismiss();
    }
    EXPECT_FALSE(ran);
}

// While any ModalSession is open, default-mode timers wait and posted work still runs. Sessions
// nest, and closing the inner one keeps the loop modal.
TEST(ManualRunLoop, TimersWaitDuringAModalStateAndFireAfterItCloses)
{
    ManualRunLoop loop;
    std::vector<std::string> ran;
    loop.schedule_once(1s, [&] { ran.push_back("once"); });
    loop.schedule_repeating(1s, [&] { ran.push_back("every"); });
    {
        ModalSession alert(loop);
        {
            ModalSession nested(loop);
            loop.post([&] { ran.push_back("posted"); });
            loop.advance(5500ms);
        }
        EXPECT_TRUE(loop.is_modal());
        loop.advance(1s);
        EXPECT_EQ(ran, std::vector<std::string>{"posted"});
    }
    EXPECT_FALSE(loop.is_modal());
    // Leaving the modal state only makes the waiting timers due; they run on the next turn of the
    // loop.
    EXPECT_EQ(ran, std::vector<std::string>{"posted"}) << "nothing runs inside leave_modal";
    loop.run_until_idle();
    // At 6.5s the one-shot fires, and the repeating timer fires once for all the ticks it missed.
    EXPECT_EQ(ran, (std::vector<std::string>{"posted", "once", "every"}));
    // The repeating timer fires once for the missed ticks and keeps its rhythm.
    EXPECT_EQ(loop.time_to_next_timer(), std::optional<std::chrono::nanoseconds>(500ms));
    // One more leave_modal than there were sessions leaves the loop not modal.
    loop.leave_modal();
    EXPECT_FALSE(loop.is_modal());
}

TEST(ManualRunLoop, TimersOfTheModalModesFireUnderAModalStateInOrderAndTheOthersWait)
{
    ManualRunLoop loop;
    std::vector<std::string> ran;
    loop.schedule_once(1s, [&] { ran.push_back("program"); });
    int steps = 0;
    // Timers scheduled with DefaultAndModal keep firing under a modal state: 250ms over 3s gives
    // 12 steps.
    auto fade = loop.schedule_repeating(250ms, [&] { ++steps; }, RunLoop::Modes::DefaultAndModal);
    loop.schedule_once(2s, [&] { ran.push_back("late shot"); }, RunLoop::Modes::DefaultAndModal);
    {
        ModalSession alert(loop);
        EXPECT_EQ(loop.time_to_next_timer(), std::optional<std::chrono::nanoseconds>(250ms))
            << "the program's timer due first is not the next one while modal";
        loop.advance(3s);
        EXPECT_EQ(steps, 12);
        EXPECT_EQ(ran, std::vector<std::string>{"late shot"}) << "a modal-mode shot fires past a waiting timer";
        // With the fade cancelled, only the default-mode timer is left, and while modal it does
        // not count as next.
        fade.cancel();
        EXPECT_FALSE(loop.time_to_next_timer()) << "only waiting timers are left";
    }
    // After the session closes, the program timer that was due at 1s finally runs, behind the
    // later modal-mode shot.
    loop.run_until_idle();
    EXPECT_EQ(ran, (std::vector<std::string>{"late shot", "program"}));
}

TEST(ManualRunLoop, SelfReschedulingWithoutDelayIsReportedInsteadOfHanging)
{
    ManualRunLoop loop;
    // Each run schedules another zero-delay run. run_until_idle reports this endless chain as a
    // runtime_error instead of spinning forever.
    std::function<void()> spin = [&] { loop.schedule_once(0ms, spin); };
    loop.schedule_once(0ms, spin);
    EXPECT_THROW(loop.run_until_idle(), std::runtime_error);
}

TEST(ManualRunLoop, ServesWatchedSocketsWhenReadyUntilTheWatchChangesOrEnds)
{
    int pair[2];
    // A non-blocking connected socket pair: bytes written to pair[1] make pair[0] readable.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
    ScopeGuard closing([&] {
        ::close(pair[0]);
        ::close(pair[1]);
    });
    auto loop = std::make_unique<ManualRunLoop>();
    std::string received;
    int calls = 0;
    // The handler reads whatever is waiting and cancels its own watch once "ab" has arrived.
    SocketWatch watch = loop->watch_socket(pair[0], SocketWatch::readable, [&](unsigned ready) {
        ++calls;
        EXPECT_EQ(ready & SocketWatch::readable, SocketWatch::readable);
        char buffer[16];
        const auto n = ::read(pair[0], buffer, sizeof buffer);
        received.append(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
        if (received == "ab")
            watch.cancel();  // from inside its own handler
    });
    // run_until_idle returns how many socket callbacks it served; with nothing written there are
    // none.
    EXPECT_EQ(loop->run_until_idle(), 0u);
    ASSERT_EQ(::write(pair[1], "a", 1), 1);
    EXPECT_EQ(loop->run_until_idle(), 1u);
    EXPECT_EQ(received, "a");

    // With no events watched, the ready byte is left unread in the socket.
    watch.set_events(SocketWatch::none);
    ASSERT_EQ(::write(pair[1], "b", 1), 1);
    EXPECT_EQ(loop->run_until_idle(), 0u);
    watch.set_events(SocketWatch::readable);
    // wait_for_sockets blocks for up to a second until the socket is ready; this call reads "b"
    // and so cancels the watch.
    EXPECT_EQ(loop->wait_for_sockets(1000ms), 1u);
    EXPECT_EQ(received, "ab");
    EXPECT_FALSE(watch.is_active());
    EXPECT_EQ(loop->socket_watch_count(), 0u);
    // Once the watch is cancelled, new data is ignored, and the handler has run only twice in all.
    ASSERT_EQ(::write(pair[1], "c", 1), 1);
    EXPECT_EQ(loop->run_until_idle(), 0u);
    EXPECT_EQ(calls, 2);

    // A watch that outlives its loop does nothing.
    SocketWatch orphan = loop->watch_socket(pair[0], SocketWatch::readable, [](unsigned) {});
    // When the loop is destroyed, the remaining watch goes inactive and its calls do nothing.
    loop.reset();
    EXPECT_FALSE(orphan.is_active());
    orphan.set_events(SocketWatch::writable);
    orphan.cancel();
}
