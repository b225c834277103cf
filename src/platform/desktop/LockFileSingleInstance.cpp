/*
 * Keeps a single running instance per identifier and folder. `claim` takes a non-blocking
 * exclusive flock on the lock file and, once it holds the lock, binds a datagram socket beside it.
 * A later launch that finds the lock taken sends "show" to that socket through `askRunningToShow`.
 * `setShowHandler` stores the handler and adds a GLib watch that drains the socket whenever it is
 * readable, so requests are only received after a successful claim. The destructor closes both
 * descriptors and removes the socket file.
 */
#include "platform/desktop/LockFileSingleInstance.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace qw::platform::desktop {

namespace {

bool fillAddress(const std::filesystem::path& path, sockaddr_un& address)
{
    const std::string text = path.string();
    // sun_path needs room for the terminating NUL, so a path as long as sun_path or longer is
    // refused rather than cut short.
    if (text.size() >= sizeof address.sun_path)
        return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // Copies size + 1 bytes so the NUL goes along.
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

gboolean onReadable(gint, GIOCondition, gpointer self)
{
    RunLoop::run_guarded("single-instance request",
        [self] { static_cast<LockFileSingleInstance*>(self)->handlePendingRequests(); });
    // Continuing keeps the watch installed for later requests.
    return G_SOURCE_CONTINUE;
}

} // namespace

LockFileSingleInstance::LockFileSingleInstance(std::string identifier, std::filesystem::path folder)
    : m_identifier(std::move(identifier)), m_folder(folder.empty() ? std::filesystem::path(g_get_user_runtime_dir()) : std::move(folder))
{
}

LockFileSingleInstance::~LockFileSingleInstance()
{
    // The watch goes first so GLib cannot call onReadable on a destroyed object.
    if (m_watch)
        g_source_remove(m_watch);
    if (m_socket >= 0) {
        ::close(m_socket);
        ::unlink(socketPath().c_str());
    }
    if (m_lock >= 0)
        ::close(m_lock); // lets go of the flock
}

std::filesystem::path LockFileSingleInstance::lockPath() const
{
    return m_folder / (m_identifier + ".lock");
}

std::filesystem::path LockFileSingleInstance::socketPath() const
{
    return m_folder / (m_identifier + ".socket");
}

SingleInstance::Claim LockFileSingleInstance::claim()
{
    // A repeated claim after success answers First without opening the file again.
    if (m_lock >= 0)
        return Claim::First;
    g_mkdir_with_parents(m_folder.c_str(), 0700);
    // If the folder could not be created, the failure surfaces here as open's error.
    const int fd = ::open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::write("Cannot open the single-instance lock " + lockPath().string() + ": " + std::strerror(errno));
        return Claim::Unavailable;
    }
    // LOCK_NB makes a lock held by another process fail at once with EWOULDBLOCK instead of
    // waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before close, which may overwrite it.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Claim::AnotherRuns;
        Log::write("Cannot lock " + lockPath().string() + ": " + std::strerror(error));
        return Claim::Unavailable;
    }
    m_lock = fd;
    // The lock alone decides the claim; without a socket, later launches' show requests are simply
    // lost.
    if (!listen())
        Log::write("A second launch cannot reach this one: no socket at " + socketPath().string());
    return Claim::First;
}

bool LockFileSingleInstance::listen()
{
    sockaddr_un address;
    if (!fillAddress(socketPath(), address))
        return false;
    // Whatever is left at the path belongs to an instance that has ended: we hold the lock.
    ::unlink(socketPath().c_str());
    // Non-blocking, so the drain loop's recv ends with an error once the queue is empty instead of
    // waiting.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    m_socket = fd;
    return true;
}

void LockFileSingleInstance::setShowHandler(std::function<void()> show)
{
    m_show = std::move(show);
    // The watch is added once, even when the handler is replaced.
    if (m_socket >= 0 && !m_watch)
        m_watch = g_unix_fd_add(m_socket, G_IO_IN, onReadable, this);
    // Drains requests that queued on the socket before any handler was set.
    if (m_socket >= 0)
        handlePendingRequests();
}

void LockFileSingleInstance::handlePendingRequests()
{
    // A datagram longer than the buffer is cut to 64 bytes and so can never equal ShowMessage.
    char buffer[64];
    for (;;) {
        const ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return; // EAGAIN: nothing more waits
        }
        const std::string_view message(buffer, static_cast<std::size_t>(got));
        // The match is byte for byte; "show\n" or "Show" is ignored.
        if (message == ShowMessage && m_show)
            m_show();
    }
}

bool LockFileSingleInstance::askRunningToShow()
{
    sockaddr_un address;
    if (!fillAddress(socketPath(), address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The running instance binds its socket right after it takes the lock; a launch
    // that comes in between waits a moment for it.
    bool sent = false;
    // Up to 20 tries 50 ms apart, about one second, covering the gap between the other instance
    // taking its flock and binding its socket.
    for (int attempt = 0; attempt < 20 && !sent; ++attempt) {
        sent = ::sendto(fd, ShowMessage, std::strlen(ShowMessage), 0, reinterpret_cast<sockaddr*>(&address), sizeof address) >= 0;
        if (!sent)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::close(fd);
    if (!sent)
        Log::write("The running instance did not take the request to show itself at " + socketPath().string());
    // True means only that the datagram was queued, not that the handler ran.
    return sent;
}

} // namespace qw::platform::desktop
