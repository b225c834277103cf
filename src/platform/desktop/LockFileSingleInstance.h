#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/services/SingleInstance.h"

namespace qw::platform::desktop {

// The claim is a flock on "<folder>/<identifier>.lock" (the kernel lets go of it when
// its owner ends, however it ends, so a stale lock file is simply taken over), and the
// requests travel as datagrams over the Unix socket "<folder>/<identifier>.socket"
// beside it. The folder is $XDG_RUNTIME_DIR unless given (GLib's fallback without it).
// No session bus is needed. Only the datagram "show" means anything; the rest is
// ignored. The socket is watched on the default GLib main context.
class LockFileSingleInstance final : public SingleInstance {
public:
    explicit LockFileSingleInstance(std::string identifier, std::filesystem::path folder = {});
    ~LockFileSingleInstance() override;
    LockFileSingleInstance(const LockFileSingleInstance&) = delete;
    LockFileSingleInstance& operator=(const LockFileSingleInstance&) = delete;

    Claim claim() override;
    void setShowHandler(std::function<void()> show) override;
    bool askRunningToShow() override;

    std::filesystem::path lockPath() const;
    std::filesystem::path socketPath() const;

    static constexpr const char* ShowMessage = "show";

    // Reads every request waiting on the socket (the socket's watch does this).
    void handlePendingRequests();

private:
    bool listen();

    std::string m_identifier;
    std::filesystem::path m_folder;
    int m_lock = -1;
    int m_socket = -1;
    unsigned m_watch = 0;
    std::function<void()> m_show;
};

} // namespace qw::platform::desktop
