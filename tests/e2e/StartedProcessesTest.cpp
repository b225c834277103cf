#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramDriver.h"
#include "common/EndpointTurn.h"
#include "common/LocalHttp.h"
#include "common/display/Processes.h"
#include "model/TempFolder.h"

using namespace std::chrono_literals;

namespace {

// The folder of the test process that is killed: its home, its log and its word that it is ready.
constexpr const char* folderVariable = "QW_KILLED_TEST_FOLDER";
using qw::testing::endpointPort;

// What the killed test process does: the private display with its compositor, the program
// on it with its overlay and its endpoint up, then nothing until it is killed.
class StartsTheProgramAndWaits : public ::testing::Test {
    void TestBody() override
    {
        const std::filesystem::path folder = std::getenv(folderVariable);
        ASSERT_TRUE(XSession::shared().start(true)) << XSession::shared().failure();
        const pid_t program = launchProgram(folder / "home");
        ASSERT_FALSE(overlayWindow(program).empty()) << programLog(folder / "home");
        ASSERT_TRUE(eventually([] {
            const int fd = local_http::connect_loopback(endpointPort);
            if (fd >= 0)
                ::close(fd);
            return fd >= 0;
        })) << programLog(folder / "home");
        std::ofstream(folder / "ready") << "ready\n";
        for (;;)
            ::pause();
    }
};

// Only the process that the test below starts has it.
[[maybe_unused]] const bool registered = [] {
    if (std::getenv(folderVariable))
        ::testing::RegisterTest("KilledTestProcess", "StartsTheProgramAndWaits", nullptr, nullptr, __FILE__, __LINE__,
            []() -> ::testing::Test* { return new StartsTheProgramAndWaits; });
    return true;
}();

// A process as /proc shows it: its parent, its state and when it started (which tells it
// from a later process given the same id).
struct ProcessEntry {
    pid_t parent = 0;
    char state = '?';
    unsigned long long started = 0;
    std::string name;
};

std::optional<ProcessEntry> processEntry(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(file, stat))
        return std::nullopt;
    // The name is in parentheses and may hold blanks and parentheses itself.
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return std::nullopt;
    ProcessEntry entry;
    entry.name = stat.substr(open + 1, close - open - 1);
    std::istringstream fields(stat.substr(close + 2));
    std::string skipped;
    fields >> entry.state >> entry.parent;
    // The start time is the 22nd field; the state was the 3rd.
    for (int field = 5; field < 22; ++field)
        fields >> skipped;
    fields >> entry.started;
    return entry;
}

// Every process that descends from `ancestor`, by id.
std::map<pid_t, ProcessEntry> descendants(pid_t ancestor)
{
    std::map<pid_t, ProcessEntry> all;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") == std::string::npos)
            if (auto process = processEntry(std::stoi(name)))
                all[std::stoi(name)] = *process;
    }
    std::map<pid_t, ProcessEntry> found;
    for (bool more = true; more;) {
        more = false;
        for (const auto& [pid, process] : all)
            if ((process.parent == ancestor || found.count(process.parent)) && !found.count(pid)) {
                found.emplace(pid, process);
                more = true;
            }
    }
    return found;
}

// Whether the process still runs: not ended, not a zombie waiting for its new parent, and
// not another process that got its id since.
bool stillRuns(pid_t pid, const ProcessEntry& seen)
{
    const auto now = processEntry(pid);
    return now && now->started == seen.started && now->state != 'Z' && now->state != 'X';
}

// What is killed in the tests below: the test process itself, or the process that started
// it and waits for it, as ctest does (here a shell).
enum class Killed { testProcess, starter };

// Starts a test process (through a shell that waits for it, when its starter is killed) that
// starts the program on a display of its own, kills the one named once the overlay shows,
// and expects everything started below the killed one to end, the endpoint's port free for
// the next program.
void expectNothingLeftAfterKilling(Killed killed)
{
    TempFolder folder;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string filter = "--gtest_filter=KilledTestProcess.*";
    // The killed process and what it started, ended when this test ends however it ends,
    // so that a failure leaves nothing behind.
    struct KilledProcesses {
        pid_t pid = -1;
        std::map<pid_t, ProcessEntry> started;
        ~KilledProcesses()
        {
            if (pid > 0 && ::kill(pid, SIGKILL) == 0)
                ::waitpid(pid, nullptr, 0);
            for (const auto& [child, process] : started)
                if (stillRuns(child, process))
                    ::kill(child, SIGKILL);
        }
    } target;
    // The shell runs the test process as its child and waits for it, as ctest does: the "exit"
    // that follows keeps it from handing its own process over.
    const std::vector<std::string> argv = killed == Killed::starter
        ? std::vector<std::string> { "sh", "-c", "\"$0\" \"$1\"; exit $?", self, filter }
        : std::vector<std::string> { self, filter };
    const pid_t pid = target.pid = startProcess(argv, { std::string(folderVariable) + "=" + folder.path().string() },
        folder / "test.log");
    ASSERT_GT(pid, 0);
    auto testLog = [&] {
        std::ifstream log(folder / "test.log");
        std::stringstream text;
        text << log.rdbuf();
        return "The killed test's log:\n" + text.str() + "\nIts program's log:\n" + programLog(folder / "home");
    };
    const bool ready = static_cast<bool>(within(4 * patience, [&] {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            target.pid = -1;
        return target.pid < 0 || std::filesystem::exists(folder / "ready");
    }));
    ASSERT_TRUE(ready && std::filesystem::exists(folder / "ready")) << testLog();

    const auto started = target.started = descendants(pid);
    std::multiset<std::string> names;
    for (const auto& [child, process] : started)
        names.insert(process.name);
    std::vector<std::string> expected { "quindleway", "Xvfb", "xcompmgr", "openbox" };
    if (killed == Killed::starter)
        expected.push_back(processEntry(::getpid())->name);
    for (const auto& part : expected)
        EXPECT_EQ(names.count(part), 1u) << part << " not started below the killed process: " << ::testing::PrintToString(names);

    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
    target.pid = -1;
    const auto ended = within(patience, [&] {
        for (const auto& [child, process] : started)
            if (stillRuns(child, process))
                return false;
        return true;
    });
    std::string remaining;
    for (const auto& [child, process] : started)
        if (stillRuns(child, process))
            remaining += " " + process.name + " (" + std::to_string(child) + ")";
    // The next steps would wait for the endpoint's turn that a test process left running keeps.
    ASSERT_TRUE(ended) << "still running " << patience.count() << " ms after the kill:" << remaining;
    std::cout << "everything started below the killed process ended " << ended->count() << " ms after the kill\n";

    // The killed test let the endpoint's turn go: the next program gets it, and the port.
    ASSERT_TRUE(XSession::shared().start()) << XSession::shared().failure();
    TempFolder nextHome;
    const pid_t next = launchProgram(nextHome.path());
    EXPECT_TRUE(eventually([&] { return qw::testing::endpointListener() == next || logged(nextHome.path(), "cannot listen"); }));
    EXPECT_EQ(qw::testing::endpointListener(), std::optional<pid_t>(next))
        << "the next program does not listen on port " << endpointPort << ":\n" << programLog(nextHome.path());
    EXPECT_FALSE(logged(nextHome.path(), "cannot listen")) << programLog(nextHome.path());
    endProcess(next);
}

} // namespace

// A test process killed halfway (SIGKILL, as a crash or a time limit would end it) takes
// along everything it started: the program, the X server, the compositor and the window
// manager end with it, and the next test's program listens on the endpoint's port.
TEST(StartedProcesses, EndWithTheTestProcessThatIsKilled)
{
    expectNothingLeftAfterKilling(Killed::testProcess);
}

// A test process whose starter is killed (ctest ended with SIGKILL, which its own time
// limits then no longer hold) ends with it, and so does everything it started.
TEST(StartedProcesses, EndWithTheStarterOfTheTestProcessWhenItIsKilled)
{
    expectNothingLeftAfterKilling(Killed::starter);
}
