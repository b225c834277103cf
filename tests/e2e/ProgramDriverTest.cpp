#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include "ProgramDriver.h"

using namespace std::chrono_literals;

namespace {

// A child that waits for signals, SIGTERM ignored when asked; answers once it is set up.
pid_t waitingChild(bool ignoreTerm)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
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
