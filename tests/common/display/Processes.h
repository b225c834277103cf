#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Starting and ending the processes of a private desktop (the X server, the compositor,
// the window manager, the program itself) for the end-to-end tests and the benches, and
// the end of every test program with the process that started it.
//
// A process started for a test ends with the process that started it, however that one
// ends (SIGKILL, a crash, an abort): a test killed halfway leaves no program holding the
// endpoint's port and no X server behind. The kernel sends the child SIGKILL when the
// *thread* that started it ends, so processes are started from a thread that outlives
// them (a test's own thread). A program that must end cleanly is still ended with
// SIGTERM first (stopProcess).

// For a child between fork and exec: it gets SIGKILL once `parent` (the starting
// process's id, read before the fork) ends, and ends at once when that has happened
// already. Calls only what is safe after a fork.
void endWithParent(pid_t parent);
// For a test program at its start: it gets SIGKILL once the process that started it (ctest,
// a shell) ends, however that ends, so that a ctest killed with SIGKILL, whose time limits
// then hold no more, leaves no test running with what it started. The kernel sends it when
// the starter's thread that started this process ends (ctest and a shell start tests from
// their main thread). A starter that ended before this call goes unnoticed, since nothing
// tells this process its id: such a test runs to its end, and what it started ends with it.
void endWithStarter();
// The same as the child setup of GLib's spawn functions, its data pointing to the
// starting process's id (read before the spawn). The spawn must keep the child its own
// (G_SPAWN_DO_NOT_REAP_CHILD, or a synchronous spawn): otherwise GLib starts it through
// an intermediate process that ends at once.
void endWithParentSetup(void* parent);

// The process group a started process runs in: this process's, or one of its own. The kernel
// throws away SIGTSTP sent to a process whose group is orphaned (no member has its parent in
// another group of the session), as a test's group is when whatever started the tests runs in
// a session of its own. A group of its own has its parent, this process, in another group of
// the same session: SIGTSTP stops the process as a shell's job control does.
enum class ProcessGroup { Shared, Own };

// Starts argv[0] (searched in PATH) with its output and errors appended to `log` (thrown
// away when empty); it ends with this process. The process gets this one's environment
// changed by `changes`: "NAME=value" sets a variable, a bare "NAME" removes it. Every
// descriptor above the standard three is closed in it except `keep`.
pid_t startProcess(const std::vector<std::string>& argv, const std::vector<std::string>& changes = {},
    const std::filesystem::path& log = {}, int keep = -1, ProcessGroup group = ProcessGroup::Shared);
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
