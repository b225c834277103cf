/*
 * Starts, waits for, stops and inspects the processes of a test desktop. startProcess builds the
 * argument and environment arrays, the output path, the descriptor bound and the parent's ID
 * before it forks. The child then only arranges to end with this process, may leave the process
 * group, points stdout and stderr at the output, closes inherited descriptors and execs.
 * runProcess waits for a started process to finish, stopProcess moves from SIGTERM to SIGKILL,
 * homeEnvironment builds a change list for startProcess, and memoryRollupKiB reads /proc.
 */
#include "Processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// Takes the text before the first '='. A bare name has no '=', so it is returned whole:
// "PATH=/bin" and "PATH" both give "PATH".
std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// This process's environment with the changes made, built before a fork: the child of a
// process with threads only calls what is safe after a fork.
std::vector<std::string> changedEnvironment(const std::vector<std::string>& changes)
{
    std::vector<std::string> names;
    for (const auto& change : changes)
        names.push_back(nameOf(change));
    // Drops every inherited variable that any change names, then appends only the changes that
    // hold '='. With changes {"DISPLAY=:3", "WAYLAND_DISPLAY"}, both inherited variables are
    // removed and "DISPLAY=:3" is added.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::find(names.begin(), names.end(), nameOf(*e)) == names.end())
            env.emplace_back(*e);
    for (const auto& change : changes)
        if (change.find('=') != std::string::npos)
            env.push_back(change);
    return env;
}

} // namespace

void endWithParent(pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that ended before the request above was made sends nothing: the child has
    // been handed to another process already.
    if (getppid() != parent)
        _exit(127);
}

// This works only when called early, while the process that started the program is still its
// parent.
void endWithStarter() { endWithParent(getppid()); }

void endWithParentSetup(void* parent) { endWithParent(*static_cast<const pid_t*>(parent)); }

pid_t startProcess(const std::vector<std::string>& argv, const std::vector<std::string>& changes,
    const std::filesystem::path& log, int keep, ProcessGroup group)
{
    std::vector<std::string> env = changedEnvironment(changes);
    std::vector<char*> envp;
    // envp points into the strings of env, which stay alive in this frame until exec.
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string output = log.empty() ? std::string("/dev/null") : log.string();
    // The bound is capped at 4096 so that the closing loop in the child stays short when the
    // system limit is huge.
    const int lastDescriptor = static_cast<int>(std::min(sysconf(_SC_OPEN_MAX), 4096L));
    // The ID is read before the fork, so the child compares its parent against this process and
    // not against whatever adopted it.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        endWithParent(parent);
        if (group == ProcessGroup::Own)
            setpgid(0, 0);
        // O_APPEND lets several processes share one log without writing over each other.
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        // Starts at 3 so the standard descriptors stay open. `keep` is left open as well, for
        // example the pipe end on which Xvfb reports its display number.
        for (int other = 3; other < lastDescriptor; ++other)
            if (other != keep)
                close(other);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    return pid;
}

int runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& changes)
{
    const pid_t pid = startProcess(argv, changes);
    int status = 0;
    // Covers a failed fork (-1) and a failed wait.
    if (pid <= 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool stopProcess(pid_t pid, std::chrono::milliseconds limit)
{
    // A result other than 0 means the process has already ended and has now been reaped, or it is
    // not a child of this process; in both cases there is nothing to stop.
    if (pid <= 0 || waitpid(pid, nullptr, WNOHANG) != 0)
        return true;
    kill(pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, nullptr, WNOHANG) != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    // The blocking wait reaps the killed process so that no zombie is left.
    waitpid(pid, nullptr, 0);
    return false;
}

std::vector<std::string> homeEnvironment(const std::filesystem::path& home)
{
    std::vector<std::string> changes;
    // The prefix test removes every inherited XDG_ variable by name. The entries below then set
    // four of them again, because changedEnvironment removes by name first and appends the entries
    // that hold '=' afterwards.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_", 0) == 0)
            changes.push_back(nameOf(*e));
    const std::string h = home.string();
    for (const std::string& entry : { "HOME=" + h, "XDG_CONFIG_HOME=" + h + "/config", "XDG_DATA_HOME=" + h + "/data",
             "XDG_CACHE_HOME=" + h + "/cache", "XDG_RUNTIME_DIR=" + h + "/runtime" })
        changes.push_back(entry);
    return changes;
}

std::map<std::string, long> memoryRollupKiB(pid_t pid)
{
    std::map<std::string, long> fields;
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        std::istringstream words(line);
        std::string key;
        long kib = 0;
        // A line such as "Rss:   1234 kB" gives key "Rss:" and 1234, stored as "Rss". Lines whose
        // first word lacks a trailing ':' or whose second word is not a number are skipped. A file
        // that cannot be opened gives an empty map.
        if (words >> key >> kib && key.size() > 1 && key.back() == ':')
            fields[key.substr(0, key.size() - 1)] = kib;
    }
    return fields;
}
