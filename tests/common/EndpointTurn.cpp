/*
 * Gives a test process sole use of the endpoint's port within its network namespace by holding an
 * exclusive flock on a file under /tmp named after that namespace. takeEndpointTurn polls for the
 * lock and writes the holder's name into the file, so a process that waits too long can say who
 * has it. On the first take it also adds a gtest listener that calls giveTurnBack after each test.
 * giveTurnBack keeps the lock while endpointListener still finds a socket listening on the port in
 * this process or one it started. It finds one by matching socket inodes from the kernel's TCP
 * tables against those processes' descriptors.
 */
#include "common/EndpointTurn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace qw::testing {

namespace {

// Guards lockDescriptor and takenByTest, which both takeEndpointTurn and giveTurnBack read and
// change.
std::mutex taking;
// The lock's descriptor while this process has the turn, else -1.
int lockDescriptor = -1;
// Whether a test took the turn, which it then gives back when it ends.
bool takenByTest = false;

std::string holderOf(int fd)
{
    // The holder's text sits at the file's start; at most 159 bytes are read. An empty file or a
    // failed read names no one.
    char text[160] {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string("an unknown process");
}

// The sockets that listen on the endpoint's port in this network namespace, as
// "socket:[inode]", the way a process's descriptors name them.
std::set<std::string> listeningSockets()
{
    std::set<std::string> sockets;
    for (const char* table : { "/proc/thread-self/net/tcp", "/proc/thread-self/net/tcp6" }) {
        std::ifstream lines(table);
        std::string line;
        // Skips the header row.
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, user, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> user >> timeout >> inode;
            const auto colon = local.rfind(':');
            // Keeps rows in state 0A, the listening state, whose local address ends in ':' and the
            // port in hex.
            if (state == "0A" && colon != std::string::npos
                && std::strtol(local.c_str() + colon + 1, nullptr, 16) == endpointPort)
                sockets.insert("socket:[" + inode + "]");
        }
    }
    return sockets;
}

pid_t parentOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    // The name is in parentheses and may hold blanks and parentheses itself.
    const auto close = stat.rfind(')');
    // A stat line without ')' could not be read; 0 then ends the walk in startedBy.
    if (close == std::string::npos)
        return 0;
    // The +2 skips the ')' and the blank after it, so the fields begin with the state letter and
    // then the parent's pid.
    std::istringstream fields(stat.substr(close + 2));
    char state = '?';
    pid_t parent = 0;
    fields >> state >> parent;
    return parent;
}

bool startedBy(pid_t pid, pid_t ancestor)
{
    // Walks up the parent chain for at most 64 steps and stops below pid 2. A process counts as
    // started by itself.
    for (int depth = 0; pid > 1 && depth < 64; ++depth, pid = parentOf(pid))
        if (pid == ancestor)
            return true;
    return false;
}

void giveTurnBack()
{
    std::lock_guard<std::mutex> guard(taking);
    if (lockDescriptor < 0 || !takenByTest)
        return;
    // While a listener is left running, the lock stays with this process and takenByTest stays
    // true. A later test's end then tries again.
    if (const auto listener = endpointListener()) {
        ADD_FAILURE() << "the test ends with process " << *listener << " listening on the endpoint's port "
                      << endpointPort << ": this test process keeps the endpoint's turn";
        return;
    }
    // Unlocked first: a child forked meanwhile shares the descriptor's lock.
    ::flock(lockDescriptor, LOCK_UN);
    ::close(lockDescriptor);
    lockDescriptor = -1;
    takenByTest = false;
}

class TurnGoesBackAtTheTestsEnd : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { giveTurnBack(); }
};

} // namespace

std::optional<pid_t> endpointListener()
{
    const std::set<std::string> sockets = listeningSockets();
    if (sockets.empty())
        return std::nullopt;
    const pid_t self = ::getpid();
    std::error_code ec;
    for (const auto& process : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = process.path().filename();
        // Only numeric entries are processes, and only this process and its descendants are
        // searched.
        if (name.find_first_not_of("0123456789") != std::string::npos || !startedBy(std::stoi(name), self))
            continue;
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", ec))
            if (sockets.count(std::filesystem::read_symlink(fd.path(), ec)))
                return std::stoi(name);
    }
    return std::nullopt;
}

std::string takeEndpointTurn(std::chrono::seconds limit)
{
    std::lock_guard<std::mutex> guard(taking);
    // Taking again is immediate while this process holds the lock, whether a test or earlier setup
    // took it.
    if (lockDescriptor >= 0)
        return {};
    struct stat space {};
    if (::stat("/proc/thread-self/ns/net", &space) != 0)
        return std::string("the network namespace cannot be named: ") + std::strerror(errno);
    // The namespace's inode names the file, so only processes in the same network namespace share
    // one lock.
    const std::string path = "/tmp/quindleway-endpoint-net-" + std::to_string(space.st_ino) + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return "cannot open " + path + ": " + std::strerror(errno);
    // Whoever made the file, every user's tests share it.
    (void)::fchmod(fd, 0666);
    const auto start = std::chrono::steady_clock::now();
    // Non-blocking tries every 100 ms let the time limit be checked. EINTR just retries.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const std::string failure = "cannot lock " + path + ": " + std::strerror(errno);
            ::close(fd);
            return failure;
        }
        if (std::chrono::steady_clock::now() - start > limit) {
            const std::string failure = "waited " + std::to_string(limit.count()) + " s for the endpoint's port, which "
                + holderOf(fd) + " holds (" + path + ")";
            ::close(fd);
            return failure;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    if (waited.count() > 0)
        std::cerr << "waited " << waited.count() << " s for the endpoint's port\n";
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string holder = "test process " + std::to_string(::getpid());
    if (test)
        holder += std::string(" (") + test->test_suite_name() + "." + test->name() + ")";
    // Replaces the previous holder's text, so that holderOf in a waiting process names this one.
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, holder.data(), holder.size(), 0);
    lockDescriptor = fd;
    // A turn taken outside any test is never given back by the listener and lasts until the
    // process ends.
    takenByTest = test != nullptr;
    // Runs once per process; gtest owns the appended listener.
    static const bool listening = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new TurnGoesBackAtTheTestsEnd);
        return true;
    }();
    (void)listening;
    return {};
}

} // namespace qw::testing
