#include <gtest/gtest.h>

#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <cstdlib>
#include <string>

#include "ProgramDriver.h"
#include "common/display/Processes.h"

// The program itself without a display: it runs on the GLib loop with no window and no
// desktop services, says so once, and ends cleanly on SIGTERM.
TEST(HeadlessProgram, RunsWithoutADisplayAndEndsCleanlyOnTerminate)
{
    std::string program = programPath();
    char* argv[] = { program.data(), nullptr };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0)
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    GPid pid = 0;
    gint errFd = -1;
    GError* error = nullptr;
    pid_t self = getpid();
    ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, argv, envp.data(), G_SPAWN_DO_NOT_REAP_CHILD,
                                         endWithParentSetup, &self, &pid, nullptr, nullptr, &errFd, &error))
        << (error ? error->message : "");
    // Wait for the start-up to reach the desktop (it logs there) and to catch SIGTERM.
    std::string log;
    char buffer[4096];
    auto deadline = std::chrono::steady_clock::now() + patience;
    const std::string headless = "desktop: no display";
    while (log.find(headless) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{errFd, POLLIN, 0};
        if (poll(&fd, 1, 100) > 0) {
            ssize_t n = read(errFd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            log.append(buffer, static_cast<size_t>(n));
        }
    }
    EXPECT_TRUE(eventually([&] { return catchesTerm(pid); })) << "SIGTERM not caught";
    ASSERT_FALSE(exitStatus(pid, std::chrono::milliseconds(0))) << "the program ended by itself:\n" << log;
    kill(pid, SIGTERM);
    const std::optional<int> status = exitStatus(pid, patience);
    if (!status)
        endProcess(pid, std::chrono::milliseconds(0));
    for (ssize_t n; status && (n = read(errFd, buffer, sizeof buffer)) > 0;)
        log.append(buffer, static_cast<size_t>(n));
    close(errFd);
    g_spawn_close_pid(pid);

    EXPECT_EQ(status, std::optional<int>(0)) << log;
    auto first = log.find(headless);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(headless, first + 1), std::string::npos) << "logged more than once:\n" << log;
}
