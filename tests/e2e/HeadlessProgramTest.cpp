#include <gtest/gtest.h>

#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <cstdlib>
#include <string>
#include <vector>

#include "ProgramDriver.h"
#include "XSession.h"
#include "common/display/Processes.h"

namespace {

// Runs the program itself with its environment changed (each "NAME=value" replaces NAME,
// each bare "NAME" removes it) until it has logged `awaited`, then ends it with SIGTERM:
// what it wrote to its standard error by its end, and whether it ran until the signal and
// then ended cleanly.
struct ProgramRun {
    std::string log;
    bool endedCleanly = false;
};

ProgramRun runUntilLogged(const std::vector<std::string>& changes, const std::string& awaited)
{
    std::string program = programPath();
    char* argv[] = { program.data(), nullptr };
    std::vector<std::string> env;
    const auto changed = [&](const std::string& entry) {
        for (const std::string& change : changes) {
            const std::string name = change.substr(0, change.find('='));
            if (entry.rfind(name + "=", 0) == 0)
                return true;
        }
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!changed(*e))
            env.push_back(*e);
    for (const std::string& change : changes)
        if (change.find('=') != std::string::npos)
            env.push_back(change);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    ProgramRun run;
    GPid pid = 0;
    gint errFd = -1;
    GError* error = nullptr;
    pid_t self = getpid();
    if (!g_spawn_async_with_pipes(nullptr, argv, envp.data(), G_SPAWN_DO_NOT_REAP_CHILD, endWithParentSetup, &self, &pid, nullptr,
            nullptr, &errFd, &error)) {
        ADD_FAILURE() << (error ? error->message : "");
        return run;
    }
    // Wait for the start-up to reach the desktop (it logs there) and to catch SIGTERM.
    char buffer[4096];
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (run.log.find(awaited) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{errFd, POLLIN, 0};
        if (poll(&fd, 1, 100) > 0) {
            ssize_t n = read(errFd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            run.log.append(buffer, static_cast<size_t>(n));
        }
    }
    EXPECT_TRUE(eventually([&] { return catchesTerm(pid); })) << "SIGTERM not caught";
    const bool ranOn = !exitStatus(pid, std::chrono::milliseconds(0));
    EXPECT_TRUE(ranOn) << "the program ended by itself:\n" << run.log;
    kill(pid, SIGTERM);
    const std::optional<int> status = exitStatus(pid, patience);
    if (!status)
        endProcess(pid, std::chrono::milliseconds(0));
    for (ssize_t n; status && (n = read(errFd, buffer, sizeof buffer)) > 0;)
        run.log.append(buffer, static_cast<size_t>(n));
    close(errFd);
    g_spawn_close_pid(pid);
    run.endedCleanly = ranOn && status == std::optional<int>(0);
    return run;
}

} // namespace

// The program itself without a display: it runs on the GLib loop with no window and no
// desktop services, says so once, and ends cleanly on SIGTERM.
TEST(HeadlessProgram, RunsWithoutADisplayAndEndsCleanlyOnTerminate)
{
    const std::string headless = "desktop: no display";
    const ProgramRun run = runUntilLogged({ "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS" }, headless);
    EXPECT_TRUE(run.endedCleanly) << run.log;
    auto first = run.log.find(headless);
    EXPECT_NE(first, std::string::npos) << run.log;
    EXPECT_EQ(run.log.find(headless, first + 1), std::string::npos) << "logged more than once:\n" << run.log;
}

// An X display it could open, while GDK_BACKEND keeps GTK from X11 (a Wayland session's
// setting): the program runs headless as without a display, and says that the backend is
// the reason, not the display.
TEST(HeadlessProgram, SaysThatGdksBackendIsNotX11WhenGdkBackendExcludesIt)
{
    ASSERT_TRUE(XSession::shared().start()) << XSession::shared().failure();
    for (const std::string backend : { "wayland", "wayland,broadway" }) {
        SCOPED_TRACE(backend);
        const std::string said = "desktop: GDK_BACKEND is \"" + backend + "\", which leaves out X11";
        const ProgramRun run = runUntilLogged(
            { "DISPLAY=" + XSession::shared().display(), "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "GDK_BACKEND=" + backend }, said);
        EXPECT_TRUE(run.endedCleanly) << run.log;
        EXPECT_NE(run.log.find(said), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("cannot open the X display"), std::string::npos) << run.log;
    }
}
