#include "XSession.h"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

namespace {

pid_t spawn(const std::vector<std::string>& argv, int stdoutFd = -1)
{
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDERR_FILENO);
        if (stdoutFd >= 0)
            dup2(stdoutFd, STDOUT_FILENO);
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

void terminate(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

} // namespace

XSession& XSession::shared()
{
    static XSession session;
    return session;
}

bool XSession::start()
{
    if (isRunning())
        return true;
    int fds[2];
    if (pipe(fds) != 0) {
        m_failure = "no pipe";
        return false;
    }
    // Xvfb writes the display number it chose to the given descriptor once it is ready.
    m_xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                    "-noreset"});
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        m_failure = "Xvfb did not start";
        terminate(m_xvfb);
        return false;
    }
    m_display = ":" + number;
    setenv("DISPLAY", m_display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    m_wm = spawn({"openbox", "--sm-disable"});
    // The window manager is ready once it answers as one.
    for (int i = 0; i < 200; ++i) {
        if (runCommand({"wmctrl", "-m"}) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    m_failure = "openbox did not start";
    stop();
    return false;
}

void XSession::stop()
{
    terminate(m_wm);
    terminate(m_xvfb);
}

int runCommand(const std::vector<std::string>& argv, std::string* output)
{
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    gchar* out = nullptr;
    gint status = 0;
    GError* error = nullptr;
    if (!g_spawn_sync(nullptr, args.data(), nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
                      &out, nullptr, &status, &error)) {
        g_clear_error(&error);
        return -1;
    }
    if (output)
        *output = out ? out : "";
    g_free(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (!g_main_context_iteration(nullptr, FALSE))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void pumpFor(std::chrono::milliseconds time)
{
    auto end = std::chrono::steady_clock::now() + time;
    pumpUntil([&] { return std::chrono::steady_clock::now() > end; }, time + std::chrono::milliseconds(100));
}

std::filesystem::path artefactFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto folder = (ec ? std::filesystem::current_path() : exe.parent_path()) / "e2e-artefacts";
    std::filesystem::create_directories(folder, ec);
    return folder;
}
