/*
 * Checks GarnishLog, which writes warnings to the log only in the development environment or when
 * logging is switched on, and which, with suppress on, keeps them until flushLog writes them once
 * as a single entry. log returns the same object, so calls chain.
 */
#include <gtest/gtest.h>

#include "common/LogCapture.h"
#include "lib/conveniences/GarnishLog.h"

using namespace qw::conveniences;
using qw::platform::LogCapture;

TEST(GarnishLog, OutsideDevelopmentWarningsAreDropped)
{
    LogCapture capture;
    GarnishLog log("release");
    EXPECT_EQ(&log.log("careful"), &log);
    EXPECT_TRUE(log.kept().empty());
    EXPECT_FALSE(log.logging());
    EXPECT_TRUE(capture.entries().empty());
}

TEST(GarnishLog, DevelopmentOrLoggingOnWritesAtOnceAsPlainText)
{
    LogCapture capture;
    GarnishLog development("development");
    EXPECT_TRUE(development.logging());
    // Messages are written verbatim, with no expansion of % sequences.
    development.log("100% sure %s");
    GarnishLog release("release");
    release.setLogging(true);
    release.log("now");
    EXPECT_EQ(capture.entries(), (std::vector<std::string>{"100% sure %s", "now"}));
}

TEST(GarnishLog, SuppressedWarningsFlushOnceAsOneEntry)
{
    LogCapture capture;
    GarnishLog log("development");
    log.setSuppress(true);
    log.log("a").log("b").log("a");
    EXPECT_EQ(log.kept(), (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_TRUE(capture.entries().empty());
    log.flushLog();
    log.flushLog();
    // The flushed entry lists each kept warning once, in first-seen order, under a heading line;
    // the second flush writes nothing.
    EXPECT_EQ(capture.entries(), (std::vector<std::string>{"Garnish recorded the following warnings:\na\nb"}));
}

TEST(GarnishLog, TurningASwitchOffDiscardsWhatWasKept)
{
    LogCapture capture;
    GarnishLog log("release");
    log.setSuppress(true);
    log.log("a");
    log.setSuppress(false);
    EXPECT_TRUE(log.kept().empty());
    log.setSuppress(true);
    log.log("b");
    // Turning logging off also discards what was kept, while suppress stays on.
    log.setLogging(false);
    log.flushLog();
    EXPECT_TRUE(capture.entries().empty());
    EXPECT_EQ(log.suppress(), true);
}
