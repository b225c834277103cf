#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "ProgramDriver.h"
#include "common/display/Processes.h"
#include "model/ScopedEnvironment.h"
#include "model/TempFolder.h"

using namespace std::chrono_literals;

namespace {

// A child that waits for signals, SIGTERM ignored when asked; answers once it is set up.
pid_t waitingChild(bool ignoreTerm)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t self = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        endWithParent(self);
        if (ignoreTerm)
            signal(SIGTERM, SIG_IGN);
        close(ready[0]);
        (void)!write(ready[1], "x", 1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char c;
    (void)!read(ready[0], &c, 1);
    close(ready[0]);
    return pid;
}

pid_t stubborn = -1;
bool ended = true;

} // namespace

// A program that does not end on SIGTERM is killed after the limit, and the test that
// ended it fails saying so; one that ends on it is left to end.
TEST(ProgramDriver, EndsAProcessThatIgnoresTermWithKillAndFailsTheTest)
{
    const pid_t polite = waitingChild(false);
    ASSERT_GT(polite, 0);
    EXPECT_TRUE(endProcess(polite));

    stubborn = waitingChild(true);
    ASSERT_GT(stubborn, 0);
    EXPECT_NONFATAL_FAILURE(ended = endProcess(stubborn, 300ms), "did not end within 300 ms of SIGTERM and was killed");
    EXPECT_FALSE(ended);
    EXPECT_EQ(kill(stubborn, 0), -1) << "still there after the kill";
}

// A started process sees this one's environment with the changes made (set, replaced,
// removed), writes to its log, and holds none of this process's other descriptors.
TEST(ProgramDriver, StartsAProcessWithTheChangedEnvironmentAndItsOutputInTheLog)
{
    TempFolder folder;
    ScopedEnvironment kept("QW_PROBE_KEPT", "kept");
    ScopedEnvironment replaced("QW_PROBE_REPLACED", "old");
    ScopedEnvironment removed("QW_PROBE_REMOVED", "there");
    int open[2];
    ASSERT_EQ(pipe(open), 0);
    const pid_t pid = startProcess({ "sh", "-c",
                                       "echo \"$QW_PROBE_KEPT|$QW_PROBE_REPLACED|${QW_PROBE_REMOVED-unset}|$QW_PROBE_NEW\"; "
                                       "[ -e /proc/self/fd/" + std::to_string(open[0]) + " ] && echo leaked || echo closed" },
        { "QW_PROBE_REPLACED=new", "QW_PROBE_REMOVED", "QW_PROBE_NEW=added" }, folder.path() / "out.log");
    close(open[0]);
    close(open[1]);
    EXPECT_EQ(exitStatus(pid, patience), std::optional<int>(0));
    std::ifstream log(folder.path() / "out.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "kept|new|unset|added\nclosed\n");
}
