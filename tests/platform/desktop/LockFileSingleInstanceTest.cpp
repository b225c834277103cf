/*
 * Checks that only one instance holds the lock for an identifier in a folder and that later ones
 * can ask it to show itself. The first claim returns First, and later ones return AnotherRuns. The
 * request travels as a datagram on a Unix socket at the first instance's socketPath(). The first
 * instance's show handler runs from GLib's default main context, so tests pump it until the
 * expected count appears. Other cases cover exact matching of "show", a request made before a
 * handler exists, files left by an ended instance, and a folder that cannot be created.
 */
#include <gtest/gtest.h>

#include <glib.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "model/TempFolder.h"
#include "platform/desktop/LockFileSingleInstance.h"

namespace p = qw::platform;
namespace d = qw::platform::desktop;
using Claim = p::SingleInstance::Claim;

namespace {

constexpr const char* identifier = "quindleway.Test";

// Turns the default main context until `done` or a second has passed.
template <class Done> bool pumpUntil(Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // FALSE means each iteration returns at once instead of blocking, so the loop polls until done
    // or the one-second deadline.
    while (!done() && std::chrono::steady_clock::now() < end)
        g_main_context_iteration(nullptr, FALSE);
    // Checked once more, so a result that arrives on the last iteration still counts.
    return done();
}

void sendDatagram(const std::filesystem::path& path, const std::string& message)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Addresses the socket file directly, so the test can send bytes askRunningToShow would never
    // send.
    std::strcpy(address.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    ::sendto(fd, message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(fd);
}

} // namespace

TEST(LockFileSingleInstance, ASecondClaimFindsTheFirstAndItsShowRequestArrives)
{
    TempFolder folder;
    d::LockFileSingleInstance first(identifier, folder.path());
    ASSERT_EQ(first.claim(), Claim::First);
    int shown = 0;
    first.setShowHandler([&] { ++shown; });

    d::LockFileSingleInstance second(identifier, folder.path());
    EXPECT_EQ(second.claim(), Claim::AnotherRuns);
    EXPECT_TRUE(second.askRunningToShow());
    EXPECT_TRUE(pumpUntil([&] { return shown == 1; }));

    // Anything but "show" is ignored.
    for (const char* other : { "", "Show", "show\n", "quit", "showshow" })
        sendDatagram(first.socketPath(), other);
    sendDatagram(first.socketPath(), "show");
    EXPECT_TRUE(pumpUntil([&] { return shown == 2; }));
    // Extra turns give any of the other datagrams time to be handled, so shown staying at 2 shows
    // each was rejected.
    for (int i = 0; i < 20; ++i)
        g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(shown, 2);
}

TEST(LockFileSingleInstance, ARequestMadeBeforeTheHandlerWaitsForIt)
{
    TempFolder folder;
    d::LockFileSingleInstance first(identifier, folder.path());
    ASSERT_EQ(first.claim(), Claim::First);
    d::LockFileSingleInstance second(identifier, folder.path());
    ASSERT_EQ(second.claim(), Claim::AnotherRuns);
    ASSERT_TRUE(second.askRunningToShow());
    int shown = 0;
    first.setShowHandler([&] { ++shown; });
    // No pumping happens here: the request held from before is handed to the handler as it is set.
    EXPECT_EQ(shown, 1);
}

TEST(LockFileSingleInstance, TheLockAndSocketLeftByAnEndedInstanceAreTakenOver)
{
    TempFolder folder;
    {
        d::LockFileSingleInstance ended(identifier, folder.path());
        ASSERT_EQ(ended.claim(), Claim::First);
    }
    // What a crashed instance leaves behind: the lock file and a socket file nobody reads.
    std::ofstream(folder.path() / "quindleway.Test.lock") << "";
    std::ofstream(folder.path() / "quindleway.Test.socket") << "stale";

    d::LockFileSingleInstance next(identifier, folder.path());
    EXPECT_EQ(next.claim(), Claim::First);
    int shown = 0;
    next.setShowHandler([&] { ++shown; });
    d::LockFileSingleInstance later(identifier, folder.path());
    EXPECT_EQ(later.claim(), Claim::AnotherRuns);
    EXPECT_TRUE(later.askRunningToShow());
    // The show request still arrives, so the new instance made its own socket in place of the
    // plain file.
    EXPECT_TRUE(pumpUntil([&] { return shown == 1; }));
}

TEST(LockFileSingleInstance, WithoutAPlaceForTheLockTheProgramRunsUnclaimed)
{
    TempFolder folder;
    std::ofstream(folder.path() / "file") << "";
    // A regular file stands where a folder is needed, so no lock can be placed below it.
    d::LockFileSingleInstance nowhere(identifier, folder.path() / "file" / "below");
    EXPECT_EQ(nowhere.claim(), Claim::Unavailable);
    EXPECT_FALSE(nowhere.askRunningToShow());
}
