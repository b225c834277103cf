#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "ProgramDriver.h"
#include "common/EndpointTurn.h"
#include "common/display/Processes.h"
#include "model/TempFolder.h"

namespace {

// Listens on the endpoint's port as the program does: the socket, or -1 when the port is taken.
int listenOnEndpoint()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(qw::testing::endpointPort);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

} // namespace

// Two tests that start the endpoint at once, each in a process of its own as ctest runs
// them: each takes the turn, then listens on the endpoint's port as the program does (no
// port shared), keeps it a moment and ends. Both must get the port.
TEST(EndpointTurn, TwoTestsThatStartTheEndpointAtOnceBothGetThePort)
{
    auto test = [] {
        if (!qw::testing::takeEndpointTurn().empty())
            std::_Exit(2);
        const int fd = listenOnEndpoint();
        if (fd < 0)
            std::_Exit(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::close(fd);
        std::_Exit(0);
    };
    pid_t tests[2];
    const pid_t self = ::getpid();
    for (pid_t& pid : tests) {
        pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            endWithParent(self);
            test();
        }
    }
    for (pid_t pid : tests) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << (WEXITSTATUS(status) == 1 ? "the port was taken" : "no turn");
    }
}

namespace {

// The test below runs these steps in order in a test process of its own (one process, as
// `e2e_tests --gtest_filter=...` runs a suite), which only it registers them in.
constexpr const char* stepsVariable = "QW_ENDPOINT_TURN_STEPS";
// The other test process that the steps start to see whether the turn is free.
constexpr const char* probeVariable = "QW_ENDPOINT_TURN_PROBE";

// Listens on the endpoint's port in a child that ends with this process.
pid_t startListener()
{
    const pid_t self = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        endWithParent(self);
        if (listenOnEndpoint() < 0)
            std::_Exit(1);
        for (;;)
            ::pause();
    }
    return pid;
}

// Whether another test process of this network namespace gets the turn within a second.
bool anotherProcessGetsTheTurn()
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    return runProcess({ self, "--gtest_filter=EndpointTurnProbe.*" }, { std::string(probeVariable) + "=1" }) == 0;
}

pid_t listener = -1;

const std::vector<std::pair<std::string, std::function<void()>>> steps {
    { "TakesTheTurn", [] { ASSERT_EQ(qw::testing::takeEndpointTurn(), ""); } },
    { "FindsItGivenBack", [] { EXPECT_TRUE(anotherProcessGetsTheTurn()); } },
    // Fails: the listener still runs when the test ends.
    { "LeavesAListenerBehind",
        [] {
            ASSERT_EQ(qw::testing::takeEndpointTurn(), "");
            listener = startListener();
            ASSERT_TRUE(eventually([] { return qw::testing::endpointListener() == listener; }));
        } },
    { "KeepsTheTurnWhileItListens",
        [] {
            EXPECT_FALSE(anotherProcessGetsTheTurn());
            ASSERT_EQ(::kill(listener, SIGKILL), 0);
            ASSERT_EQ(::waitpid(listener, nullptr, 0), listener);
        } },
    { "FindsItGivenBackOnceNothingListens", [] { EXPECT_TRUE(anotherProcessGetsTheTurn()); } },
};

class TurnStep : public ::testing::Test {
public:
    explicit TurnStep(std::function<void()> step)
        : step_(std::move(step))
    {
    }
    void TestBody() override { step_(); }

private:
    std::function<void()> step_;
};

[[maybe_unused]] const bool registered = [] {
    if (std::getenv(probeVariable))
        ::testing::RegisterTest("EndpointTurnProbe", "TakesTheTurnWithinASecond", nullptr, nullptr, __FILE__, __LINE__,
            []() -> ::testing::Test* {
                return new TurnStep([] { ASSERT_EQ(qw::testing::takeEndpointTurn(std::chrono::seconds(1)), ""); });
            });
    if (std::getenv(stepsVariable))
        for (const auto& [name, step] : steps)
            ::testing::RegisterTest("EndpointTurnSteps", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                [step = step]() -> ::testing::Test* { return new TurnStep(step); });
    return true;
}();

} // namespace

// Tests that run one after the other in one test process, as a suite's filter or
// --gtest_repeat runs them: the turn goes back when the test that took it ends, so that
// another test process gets it, unless that test left something listening on the port.
TEST(EndpointTurn, GoesBackWhenTheTestThatTookItEnds)
{
    TempFolder folder;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const pid_t pid = startProcess({ self, "--gtest_filter=EndpointTurnSteps.*" }, { std::string(stepsVariable) + "=1" },
        folder / "steps.log");
    ASSERT_GT(pid, 0);
    const std::optional<int> status = exitStatus(pid, std::chrono::seconds(60));
    if (!status)
        endProcess(pid, std::chrono::milliseconds(0));
    std::ifstream file(folder / "steps.log");
    std::stringstream text;
    text << file.rdbuf();
    const std::string log = text.str();
    EXPECT_EQ(status, std::optional<int>(1)) << log;
    const std::vector<std::pair<std::string, bool>> expected { { "TakesTheTurn", true }, { "FindsItGivenBack", true },
        { "LeavesAListenerBehind", false }, { "KeepsTheTurnWhileItListens", true },
        { "FindsItGivenBackOnceNothingListens", true } };
    for (const auto& [step, passes] : expected)
        EXPECT_NE(log.find((passes ? "[       OK ] EndpointTurnSteps." : "[  FAILED  ] EndpointTurnSteps.") + step),
            std::string::npos)
            << step << (passes ? " failed" : " passed") << ":\n"
            << log;
    EXPECT_NE(log.find("listening on the endpoint's port 41213: this test process keeps the endpoint's turn"), std::string::npos)
        << log;
}
