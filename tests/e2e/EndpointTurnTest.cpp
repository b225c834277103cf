#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/EndpointTurn.h"
#include "common/display/Processes.h"

// Two tests that start the endpoint at once, each in a process of its own as ctest runs
// them: each takes the turn, then listens on the endpoint's port as the program does (no
// port shared), keeps it a moment and ends. Both must get the port.
TEST(EndpointTurn, TwoTestsThatStartTheEndpointAtOnceBothGetThePort)
{
    auto test = [] {
        if (!qw::testing::takeEndpointTurn().empty())
            std::_Exit(2);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(41213);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
            std::_Exit(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::close(fd);
        std::_Exit(0);
    };
    pid_t tests[2];
    const pid_t self = ::getpid();
    for (pid_t& pid : tests) {
        pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            endWithParent(self);
            test();
        }
    }
    for (pid_t pid : tests) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << (WEXITSTATUS(status) == 1 ? "the port was taken" : "no turn");
    }
}
