/*
 * Checks the CoreExt loggers: the default standard-output logger, the null logger, any object that
 * answers log, and NetworkLogger, which sends lines over TCP. Each test installs a ManualRunLoop
 * as the main loop and clears the current logger, and puts both back afterwards. `pump` serves the
 * loop and a non-blocking Listener until a condition holds. The tests expect a NetworkLogger to
 * queue lines until it connects and write them whole and in order. It counts lines it cannot keep
 * and logs a failed or lost connection once, which LogCapture records.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>

#include <glib.h>
#include <gtest/gtest.h>

#include "common/LocalHttp.h"
#include "common/LogCapture.h"
#include "lib/support/Registration.h"
#include "lib/support/core_ext/Logger.h"
#include "lib/support/core_ext/NetworkLogger.h"
#include "lib/support/core_ext/StdoutLogger.h"
#include "platform/foundation/GLibRunLoop.h"
#include "platform/foundation/ManualRunLoop.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"
#include "support/TestValues.h"

using namespace std::chrono_literals;
using namespace qw::support;
using namespace qw::support::test;
using qw::platform::GLibRunLoop;
using qw::platform::LogCapture;
using qw::platform::ManualRunLoop;
using qw::platform::RunLoop;
using qw::runtime::Runtime;

namespace {

// A TCP listener on 127.0.0.1 at a free port that takes one connection and collects what
// arrives on it. Never blocks: poll() accepts and reads what is there.
class Listener {
public:
    // A small receive buffer makes a writer meet a full socket soon.
    explicit Listener(int receiveBuffer = 0)
    {
        // A non-blocking socket lets accept and read in poll return at once when nothing is ready.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        // The buffer size is set on the listening socket before listen, so the accepted connection
        // has it too.
        if (fd_ >= 0 && receiveBuffer > 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        // The zeroed port lets the kernel pick a free one, and getsockname reads back which one it
        // was.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 4) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("no listener");
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(); }

    int port() const { return port_; }
    const std::string& received() const { return received_; }
    bool accepted() const { return peer_ >= 0; }

    void poll()
    {
        // accept is tried on every poll until a peer arrives; until then it returns -1.
        if (peer_ < 0 && fd_ >= 0)
            peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK);
        char buffer[65536];
        ssize_t n;
        // Reading stops at 0 when the peer has closed, or at -1 when nothing more is waiting now.
        while (peer_ >= 0 && (n = ::read(peer_, buffer, sizeof buffer)) > 0)
            received_.append(buffer, static_cast<std::size_t>(n));
    }

    // Goes away: the connection and the listening socket are closed.
    void close()
    {
        // Both descriptors are set to -1 after closing, so the destructor after an explicit close
        // does nothing more.
        for (int* fd : { &peer_, &fd_ }) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

private:
    // -1 means no socket. `fd_` listens and `peer_` is the one accepted connection.
    int fd_ = -1;
    int peer_ = -1;
    int port_ = 0;
    std::string received_;
};

class Loggers : public ::testing::Test {
protected:
    // Registering once per suite makes the CoreExt module and its classes reachable by name.
    static void SetUpTestSuite() { registerLibrary(); }
    void SetUp() override
    {
        // The previous main loop is kept so TearDown can put it back for later tests.
        previous_ = RunLoop::install_main(&loop_);
        // A nil logger here means the next lookup through the module makes a fresh default logger.
        set_current_logger(Value());
    }
    void TearDown() override
    {
        set_current_logger(Value());
        RunLoop::install_main(previous_);
    }

    // Serves the loop and the listener until `done` holds or five seconds have passed.
    bool pump(Listener* listener, const std::function<bool()>& done)
    {
        // done() is asked once more at the end, so a condition met right at the deadline still
        // counts.
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            // Waiting on sockets for up to 5 ms lets the manual loop handle connects and writes
            // that have become ready.
            loop_.wait_for_sockets(5ms);
            if (listener)
                listener->poll();
        }
        return done();
    }

    static Value coreExt(const char* name) { return Runtime::instance().classNamed(std::string("CoreExt::") + name).self(); }
    static Value send(const char* name, std::initializer_list<Value> args = {})
    {
        // log and l are sent to a new plain object, where they are reached as methods of any
        // object.
        return Runtime::instance().objectClass().newInstance().send(name, args);
    }
    // The dynamic_cast on a reference throws std::bad_cast if the current logger is not a
    // NetworkLogger.
    static NetworkLogger& network(const Value& logger) { return dynamic_cast<NetworkLogger&>(*logger_of(logger)); }

    ManualRunLoop loop_;
    RunLoop* previous_ = nullptr;
};

std::string captured(const std::function<void()>& work)
{
    testing::internal::CaptureStdout();
    work();
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST_F(Loggers, TheDefaultLoggerWritesLinesToStandardOutput)
{
    Value module = Runtime::instance().moduleNamed("CoreExt").self();
    // The first lookup makes a StdoutLogger, and later lookups return that same object.
    Value first = module.send("logger");
    EXPECT_EQ(&first.classOf(), &Runtime::instance().classNamed("CoreExt::StdoutLogger"));
    EXPECT_TRUE(module.send("logger").identical(first));

    // log writes each argument on its own line and returns nil. l writes inspected forms, so "x"
    // gets quotes. log with no arguments writes one empty line.
    EXPECT_EQ(captured([] { EXPECT_TRUE(send("log", { Value("a"), Value("b") }).isNil()); }), "a\nb\n");
    EXPECT_EQ(captured([] { send("l", { Value(1), Value("x") }); }), "1\n\"x\"\n");
    EXPECT_EQ(captured([] { send("log"); }), "\n");

    Value looped = list({ Value("a") });
    looped.asList().push(looped);
    struct Case {
        std::vector<Value> arguments;
        const char* lines;
    };
    // Lists are flattened into lines, and an empty list or nil each give one empty line. A text
    // that already ends in a newline gets no second one. A symbol is written by its name, and a
    // list that holds itself shows "[...]" for that part.
    for (const auto& [arguments, lines] : std::initializer_list<Case> {
             { { list() }, "\n" },
             { { list({ Value(1), list({ Value(2), list() }) }), Value() }, "1\n2\n\n\n" },
             { { Value("ends\n"), Value(""), sym("s"), Value(2.5) }, "ends\n\ns\n2.5\n" },
             { { looped }, "a\n[...]\n" },
         }) {
        std::ostringstream out;
        StdoutLogger(out).log(arguments);
        EXPECT_EQ(out.str(), lines);
    }
    // The list holds itself; clearing its items breaks that loop before the test ends.
    looped.asList().items().clear();
}

TEST_F(Loggers, TheNullLoggerSilencesLogAndL)
{
    Value module = Runtime::instance().moduleNamed("CoreExt").self();
    Value null = coreExt("NullLogger").send("new");
    module.send("logger=", { null });
    // The null logger prints nothing, and log still returns nil.
    EXPECT_EQ(captured([] {
        EXPECT_TRUE(send("log", { Value("a") }).isNil());
        send("l", { Value(1) });
    }),
        "");
    EXPECT_TRUE(module.send("logger").identical(null));

    // Any object that answers log serves; `logger=` comes with including CoreExt.
    auto& custom = Runtime::instance().defineClass("LoggersTestCollector");
    custom.include(Runtime::instance().moduleNamed("CoreExt"));
    custom.define("log", [](const qw::runtime::Call& call) { return Value(static_cast<std::int64_t>(call.args.size())); });
    Value collector = custom.newInstance();
    collector.send("logger=", { collector });
    EXPECT_EQ(send("log", { Value(1), Value(2) }), Value(2));
    EXPECT_EQ(send("l", { Value(1), Value(2) }), Value(1));
}

TEST_F(Loggers, NetworkLinesReachALoopbackListenerUnderTheManualLoop)
{
    Listener listener;
    Value logger = coreExt("NetworkLogger").send("new", { Value("127.0.0.1"), Value(listener.port()) });
    set_current_logger(logger);
    // Written while the connection is still to be opened: they wait in the queue.
    EXPECT_EQ(send("log", { Value("a"), Value(5) }), list({ Value("a"), Value(5) }));
    EXPECT_EQ(network(logger).queued_lines(), 2u);
    ASSERT_TRUE(pump(&listener, [&] { return network(logger).state() == NetworkLogger::State::connected; }));
    send("l", { Value(1), Value(2) });
    send("log", { Value("caf\xC3\xA9") });
    // l with two arguments becomes one line, and UTF-8 bytes are sent unchanged.
    const std::string expected = "a\n5\n[\"1\", \"2\"]\ncaf\xC3\xA9\n";
    ASSERT_TRUE(pump(&listener, [&] { return listener.received().size() >= expected.size(); }));
    EXPECT_EQ(listener.received(), expected);
    EXPECT_EQ(network(logger).dropped_lines(), 0u);
}

TEST_F(Loggers, LongLinesAreWrittenWholeAndWhatOverflowsTheQueueIsCounted)
{
    // A 4096-byte receive buffer makes the logger's socket fill soon.
    Listener listener(4096);
    NetworkLogger logger("127.0.0.1", listener.port());
    const std::string big(400 * 1024, 'x');
    // These lines are written before any connection. The queue takes the first two and drops the
    // third.
    for (char c : { 'a', 'b', 'c' })
        logger.write_line(c + big);
    EXPECT_EQ(logger.queued_lines(), 2u);
    EXPECT_EQ(logger.dropped_lines(), 1u);
    std::string expected = 'a' + big + "\n" + 'b' + big + "\n";
    // The kernel completes the connection without accept, so the listener neither takes nor reads
    // anything here.
    ASSERT_TRUE(pump(nullptr, [&] { return logger.state() == NetworkLogger::State::connected; }));

    // With the listener not reading, lines fill the socket, then the queue; the rest
    // are dropped. What arrives is whole lines, in order.
    const std::string line(100 * 1024, 'y');
    const int count = 80;
    for (int i = 0; i < count; ++i)
        logger.write_line(std::to_string(i) + line);
    EXPECT_GT(logger.queued_lines(), 0u);
    ASSERT_GT(logger.dropped_lines(), 1u);
    // dropped_lines still counts the earlier 'c' line, hence the minus 1. The expected text is
    // built from indexes 0 to sent - 1, so every line kept must come before every line dropped.
    const int sent = count - static_cast<int>(logger.dropped_lines() - 1);
    for (int i = 0; i < sent; ++i)
        expected += std::to_string(i) + line + "\n";
    ASSERT_TRUE(pump(&listener, [&] { return listener.received().size() >= expected.size(); }));
    // EXPECT_TRUE on == keeps a failure from printing both multi-megabyte texts.
    EXPECT_TRUE(listener.received() == expected);
    // Once the listener reads, the queue drains to empty.
    EXPECT_EQ(logger.queued_lines(), 0u);
}

TEST_F(Loggers, NetworkLinesReachALoopbackListenerUnderTheGLibLoop)
{
    // The context outlives the inner block, so the loop, logger and listener are destroyed before
    // it is released.
    GMainContext* context = g_main_context_new();
    {
        GLibRunLoop glib(context);
        Listener listener;
        // The third argument runs the logger on the GLib loop instead of the installed main loop,
        // and "localhost" must be resolved first.
        NetworkLogger logger("localhost", listener.port(), &glib);
        logger.log({ Value("one"), Value("two") });
        bool timedOut = false;
        // Polling every 2 ms ends the run as soon as both lines have arrived. The 5-second timer
        // ends a run that never gets there and flags it.
        glib.schedule_repeating(2ms, [&] {
            listener.poll();
            if (listener.received() == "one\ntwo\n")
                glib.quit();
        });
        glib.schedule_once(5s, [&] {
            timedOut = true;
            glib.quit();
        });
        glib.run();
        EXPECT_FALSE(timedOut);
        EXPECT_EQ(listener.received(), "one\ntwo\n");
        EXPECT_EQ(logger.state(), NetworkLogger::State::connected);
    }
    g_main_context_unref(context);
}

TEST_F(Loggers, ARefusedConnectionIsLoggedOnceWithTheLinesItDropped)
{
    LogCapture log;
    // Nothing listens on this port, so the connection is refused.
    const int port = local_http::free_port();
    NetworkLogger logger("127.0.0.1", port);
    logger.log({ Value(1), Value(2), Value(3) });
    ASSERT_TRUE(pump(nullptr, [&] { return logger.state() == NetworkLogger::State::failed; }));
    // The single entry names the address, the reason and how many queued lines were lost.
    EXPECT_EQ(log.entries(),
        std::vector<std::string> { "NetworkLogger: no connection to 127.0.0.1:" + std::to_string(port)
            + " (Connection refused); 3 lines dropped" });
    // After the failure, log still returns its arguments, but the line is only counted, which
    // makes 4. Running the loop to idle shows that no second entry follows.
    EXPECT_EQ(logger.log({ Value(4) }), list({ Value(4) }));
    loop_.run_until_idle();
    EXPECT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(logger.dropped_lines(), 4u);
}

TEST_F(Loggers, AListenerThatGoesAwayEndsTheConnectionWithoutHarm)
{
    LogCapture log;
    Listener listener;
    NetworkLogger logger("127.0.0.1", listener.port());
    logger.write_line("before");
    ASSERT_TRUE(pump(&listener, [&] { return listener.received() == "before\n"; }));
    // Closing drops the open connection; the logger should notice it and fail.
    listener.close();
    ASSERT_TRUE(pump(nullptr, [&] { return logger.state() == NetworkLogger::State::failed; }));
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_TRUE(log.contains("127.0.0.1:" + std::to_string(listener.port()) + " (closed by the listener)"));
    // Lines written after the failure are counted as dropped, with no further log entry.
    for (int i = 0; i < 3; ++i)
        logger.write_line("after");
    loop_.run_until_idle();
    EXPECT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(logger.dropped_lines(), 3u);
}

TEST_F(Loggers, AHostThatCannotBeResolvedIsLoggedOnce)
{
    LogCapture log;
    // The reserved .invalid domain never resolves, so there is no address to report.
    NetworkLogger logger("no-such-host.invalid", 2000);
    logger.write_line("lost");
    EXPECT_FALSE(logger.address());
    ASSERT_TRUE(pump(nullptr, [&] { return logger.state() == NetworkLogger::State::failed; }));
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_TRUE(log.contains("no connection to no-such-host.invalid:2000 (cannot resolve the host"));
    // The count is written in the singular for one line.
    EXPECT_TRUE(log.contains("1 line dropped"));
}

TEST_F(Loggers, TheDefaultNetworkLoggerAimsAtPort2000OfThisMachine)
{
    LogCapture log;
    Value logger = coreExt("NetworkLogger").send("new");
    // With no arguments the logger aims at localhost port 2000. The address is shown as ip:port,
    // with an IPv6 address in brackets.
    EXPECT_EQ(network(logger).host(), "localhost");
    EXPECT_EQ(network(logger).port(), 2000);
    EXPECT_EQ(network(logger).address(), "127.0.0.1:2000");
    EXPECT_EQ(NetworkLogger("::1", 9).address(), "[::1]:9");

    // Only ports 1 to 65535 are accepted: 0, 65536, -1 and 2^40 are all rejected.
    for (Value port : { Value(0), Value(65536), Value(-1), Value(std::int64_t(1) << 40) }) {
        EXPECT_EQ(messageOf<qw::runtime::ArgumentError>([&] { coreExt("NetworkLogger").send("new", { Value("localhost"), port }); }),
            "port out of range")
            << port.inspect();
    }
}
