#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/display/Processes.h"
#include "platform/desktop/X11IdleTimeReader.h"

using qw::platform::desktop::X11IdleTimeReader;
using namespace std::chrono_literals;

namespace {

// A virtual X server of the test's own. Xvfb picks a free display number itself and
// writes it to a pipe once it accepts connections, so that tests running at the same time
// never share a server. It does not reset when its last client leaves (a reset refuses
// connections for a moment).
class OwnXServer {
public:
    OwnXServer()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid_ = startProcess({ "Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset", "-screen", "0", "640x480x24", "-nolisten", "tcp" },
            {}, {}, fds[1]);
        const bool started = pid_ > 0;
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (started && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty())
            return;
        name_ = ":" + number;
        ready_ = X11IdleTimeReader::open(name_) != nullptr;
    }
    ~OwnXServer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool ready() const { return ready_; }
    const std::string& name() const { return name_; }

    // Runs a program with DISPLAY set to this server; answers its exit status.
    int run(const std::vector<std::string>& arguments) const { return runProcess(arguments, { "DISPLAY=" + name_ }); }

private:
    std::string name_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

} // namespace

TEST(X11IdleTimeReaderTest, GrowsWhileIdleAndFallsBackAfterAKeyPress)
{
    OwnXServer server;
    ASSERT_TRUE(server.ready()) << "Xvfb did not start";
    auto reader = X11IdleTimeReader::open(server.name());
    ASSERT_TRUE(reader);

    // Let some idle time gather, then see it grow.
    std::this_thread::sleep_for(300ms);
    const std::uint64_t first = reader->idle_nanoseconds();
    std::this_thread::sleep_for(250ms);
    const std::uint64_t second = reader->idle_nanoseconds();
    EXPECT_GE(first, 200'000'000u);
    EXPECT_GE(second, first + 150'000'000u);

    // The idle time starts again at the key press: it can be no longer than the time the
    // press and this read took, however slow a loaded machine makes them.
    const auto before_key = std::chrono::steady_clock::now();
    ASSERT_EQ(server.run({ "xdotool", "key", "shift" }), 0);
    const std::uint64_t after_key = reader->idle_nanoseconds();
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - before_key);
    EXPECT_LT(after_key, second);
    EXPECT_LE(after_key, static_cast<std::uint64_t>(since.count()) + 20'000'000u);
}

TEST(X11IdleTimeReaderTest, NoReaderWithoutADisplay)
{
    for (int number = 189; number > 150; --number) {
        const auto n = std::to_string(number);
        if (std::filesystem::exists("/tmp/.X" + n + "-lock") || std::filesystem::exists("/tmp/.X11-unix/X" + n))
            continue;
        EXPECT_FALSE(X11IdleTimeReader::open(":" + n));
        return;
    }
}
