// The server when its connection loop cannot be had or breaks down: the start says so and
// answers false, a loop that ends on an error leaves the server not running and says so
// once, and in both cases the server can be started again once the cause is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include "common/LocalHttp.h"
#include "common/LogCapture.h"
#include "lib/web/Server.h"
#include "platform/foundation/Log.h"

using namespace qw::web;
using namespace std::chrono;

namespace {

// The open descriptors of the process, by number.
std::set<int> open_descriptors()
{
    std::set<int> open;
    std::vector<int> numbers;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        numbers.push_back(std::stoi(entry.path().filename().string()));
    // The listing's own descriptor is closed by now.
    for (int fd : numbers)
        if (::fcntl(fd, F_GETFD) != -1)
            open.insert(fd);
    return open;
}

// The epoll instances of the process.
std::set<int> epoll_descriptors()
{
    std::set<int> found;
    for (int fd : open_descriptors()) {
        char target[64] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && std::string(target) == "anon_inode:[eventpoll]")
            found.insert(fd);
    }
    return found;
}

// While it lives, the process can open exactly `free` more descriptors, as a process at
// its descriptor limit can.
class DescriptorLimit {
public:
    explicit DescriptorLimit(int free)
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const std::set<int> open = open_descriptors();
        const int highest = open.empty() ? -1 : *open.rbegin();
        // Every gap below the highest is filled: the limit then counts descriptors, not numbers.
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                break;
            fillers_.push_back(fd);
            if (fd > highest)
                break;
        }
        rlimit limit = saved_;
        limit.rlim_cur = static_cast<rlim_t>(fillers_.back() + 1 + free);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~DescriptorLimit()
    {
        ::setrlimit(RLIMIT_NOFILE, &saved_);
        for (int fd : fillers_)
            ::close(fd);
    }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit saved_ {};
    std::vector<int> fillers_;
};

// While it lives, new threads get stacks of 64 MiB, and the process can map only `stacks`
// of them more. Stacks that ended threads left to be reused are all smaller: a new thread
// needs a new mapping.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(double stacks)
    {
        constexpr std::size_t stack = 64 * 1024 * 1024;
        ::pthread_getattr_default_np(&saved_attributes_);
        pthread_attr_t attributes;
        ::pthread_getattr_default_np(&attributes);
        ::pthread_attr_setstacksize(&attributes, stack);
        ::pthread_setattr_default_np(&attributes);
        ::pthread_attr_destroy(&attributes);
        ::getrlimit(RLIMIT_AS, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = static_cast<rlim_t>(mapped_bytes() + stacks * static_cast<double>(stack));
        ::setrlimit(RLIMIT_AS, &limit);
    }
    ~AddressSpaceLimit()
    {
        ::setrlimit(RLIMIT_AS, &saved_);
        ::pthread_setattr_default_np(&saved_attributes_);
        ::pthread_attr_destroy(&saved_attributes_);
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    static long long mapped_bytes()
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                return std::stoll(line.substr(7)) * 1024;
        return 0;
    }

    rlimit saved_ {};
    pthread_attr_t saved_attributes_ {};
};

long thread_count()
{
    long count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

long entries_containing(const qw::platform::LogCapture& log, const std::string& text)
{
    const auto entries = log.entries();
    return std::count_if(entries.begin(), entries.end(),
        [&](const std::string& entry) { return entry.find(text) != std::string::npos; });
}

bool eventually(const std::function<bool()>& done)
{
    for (auto deadline = steady_clock::now() + 30s; steady_clock::now() < deadline;) {
        if (done())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

class ServerLoopFailureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = local_http::free_port();
        server.set_port(port);
        server.routes().get("/", [] { return "here"; });
    }

    std::string poll() const { return local_http::body_of(local_http::raw_request(port, "GET", "/")); }

    Server server;
    int port = 0;
};

} // namespace

TEST_F(ServerLoopFailureTest, AStartWithoutDescriptorsForTheLoopSaysWhatFailedAndLeavesNothingOpen)
{
    struct Case {
        int free;
        std::string logged;
    };
    // The loop needs an epoll instance, then a wake-up counter, then a listening socket.
    const Case cases[] = {
        { 0, "web server: cannot set up the connection loop: no epoll instance: Too many open files; not listening on port " },
        { 1, "web server: cannot set up the connection loop: no wake-up counter (eventfd): Too many open files; not listening on port " },
        { 2, "web server: cannot listen on 127.0.0.1 port " + std::to_string(port) + ": Too many open files" },
    };
    // Under the sanitizers, a type check probes memory through a pipe of its own: every
    // check these starts make is made once while descriptors are left, by a start that
    // succeeds and a line logged.
    {
        qw::platform::LogCapture warm_up;
        qw::platform::Log::write("web server: warm-up");
        ASSERT_TRUE(server.start_server());
        server.stop();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        const std::set<int> before = open_descriptors();
        qw::platform::LogCapture log;
        {
            DescriptorLimit limit(c.free);
            EXPECT_FALSE(server.start_server());
            EXPECT_FALSE(server.is_running());
        }
        EXPECT_EQ(entries_containing(log, c.logged), 1) << ::testing::PrintToString(log.entries());
        EXPECT_EQ(log.entries().size(), 1u) << ::testing::PrintToString(log.entries());
        EXPECT_EQ(open_descriptors(), before);
    }
    // With descriptors to spare again, the same server starts and answers.
    ASSERT_TRUE(server.start_server());
    EXPECT_EQ(poll(), "here");
}

TEST_F(ServerLoopFailureTest, AStartWithoutRoomForItsThreadsSaysSoAndLeavesNoneRunning)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own memory does not fit under an address space limit";
#endif
    const long threads_before = thread_count();
    qw::platform::LogCapture log;
    {
        // Room for one more thread's stack, not for the handler threads' second.
        AddressSpaceLimit limit(1.5);
        EXPECT_FALSE(server.start_server());
    }
    EXPECT_FALSE(server.is_running());
    EXPECT_EQ(entries_containing(log,
                  "web server: cannot set up the connection loop: cannot start the handler threads: "),
        1) << ::testing::PrintToString(log.entries());
    EXPECT_EQ(thread_count(), threads_before);
    ASSERT_TRUE(server.start_server());
    EXPECT_EQ(poll(), "here");
}

TEST_F(ServerLoopFailureTest, ALoopThatEndsOnAnErrorLeavesTheServerNotRunningAndSaysSoOnce)
{
    qw::platform::LogCapture log;
    const std::set<int> before = epoll_descriptors();
    ASSERT_TRUE(server.start_server());
    ASSERT_EQ(poll(), "here");
    std::set<int> added;
    for (int fd : epoll_descriptors())
        if (!before.count(fd))
            added.insert(fd);
    ASSERT_EQ(added.size(), 1u);

    // Another file takes the place of the loop's epoll instance: once the loop has woken for
    // the next client, its waiting fails for good (EINVAL), as it would on a fault of its own.
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(null, 0);
    ASSERT_GE(::dup2(null, *added.begin()), 0);
    ::close(null);
    local_http::raw_request(port, "GET", "/");

    EXPECT_TRUE(eventually([&] { return !server.is_running(); }));
    EXPECT_FALSE(server.listens_on_ipv6());
    const std::string logged = "web server: waiting for connections failed: Invalid argument; the endpoint has stopped";
    EXPECT_TRUE(eventually([&] { return entries_containing(log, logged) == 1; }))
        << ::testing::PrintToString(log.entries());
    // More clients, and a while for the loop to say anything more: nothing is answered, nothing logged.
    EXPECT_EQ(local_http::raw_request(port, "GET", "/"), "");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(log.entries().size(), 1u) << ::testing::PrintToString(log.entries());

    // The port was given up: the server starts anew and answers.
    ASSERT_TRUE(server.start_server());
    EXPECT_TRUE(server.is_running());
    EXPECT_EQ(poll(), "here");
}
