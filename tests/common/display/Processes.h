#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Starting and ending the processes of a private desktop (the X server, the compositor,
// the window manager, the program itself) for the end-to-end tests and the benches.

// Starts argv[0] (searched in PATH) with its output and errors appended to `log` (thrown
// away when empty). The process gets this one's environment changed by `changes`:
// "NAME=value" sets a variable, a bare "NAME" removes it. Every descriptor above the
// standard three is closed in it except `keep`.
pid_t startProcess(const std::vector<std::string>& argv, const std::vector<std::string>& changes = {},
    const std::filesystem::path& log = {}, int keep = -1);
// Runs a command to its end, its output thrown away; answers its exit status (-1 when it
// could not run or a signal ended it).
int runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& changes = {});
// Ends a process that may still run: SIGTERM, then SIGKILL when it has not ended within
// the limit. Answers whether it ended by itself; does nothing for a pid of 0 or less.
bool stopProcess(pid_t pid, std::chrono::milliseconds limit = std::chrono::milliseconds(3000));
// The environment changes that give the program a home of its own: HOME and the XDG
// folders in `home` (config, data, cache, runtime), every other XDG variable removed.
std::vector<std::string> homeEnvironment(const std::filesystem::path& home);

// The process's memory summary from /proc/<pid>/smaps_rollup, in KiB by field name
// ("Rss", "Pss", "Private_Dirty", …); empty when the process is gone.
std::map<std::string, long> memoryRollupKiB(pid_t pid);
