#include "common/EndpointTurn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>

namespace qw::testing {

namespace {

std::mutex taking;
bool taken = false;
// The lock's descriptor, open for the rest of the process.
int lockDescriptor = -1;

std::string holderOf(int fd)
{
    char text[32] {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string("an unknown process");
}

} // namespace

std::string takeEndpointTurn(std::chrono::seconds limit)
{
    std::lock_guard<std::mutex> guard(taking);
    if (taken)
        return {};
    struct stat space {};
    if (::stat("/proc/thread-self/ns/net", &space) != 0)
        return std::string("the network namespace cannot be named: ") + std::strerror(errno);
    const std::string path = "/tmp/quindleway-endpoint-net-" + std::to_string(space.st_ino) + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return "cannot open " + path + ": " + std::strerror(errno);
    // Whoever made the file, every user's tests share it.
    (void)::fchmod(fd, 0666);
    const auto start = std::chrono::steady_clock::now();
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
    const std::string holder = "test process " + std::to_string(::getpid());
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, holder.data(), holder.size(), 0);
    lockDescriptor = fd;
    taken = true;
    return {};
}

} // namespace qw::testing
