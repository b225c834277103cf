#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

// The program's endpoint listens on a fixed port of the loopback (41213): two tests that
// start it at once in one network namespace collide, and the second program cannot
// listen. So a test takes the endpoint's turn before it starts the real program or the
// endpoint on that port: an exclusive lock on a file named after the network namespace,
// so that only tests in the same namespace take turns.
//
// The turn belongs to the test that took it and goes back when that test ends (after its
// fixture is gone), so that the next test, in this process or in another one, can have it.
// A test that ends with its endpoint still listening (the program it started left
// running) fails saying so, and the turn stays with its process until a later test ends
// with the port free or the process ends. Taken while no test runs, the turn stays with
// the process.
namespace qw::testing {

constexpr int endpointPort = 41213;

// Takes the turn (at once when this process has it already). Answers "" once it has it,
// else what kept it: waiting longer than `limit`, or a lock that could not be made.
std::string takeEndpointTurn(std::chrono::seconds limit = std::chrono::seconds(300));

// The process, this one or one it started, that listens on the endpoint's port of this
// network namespace, if any.
std::optional<pid_t> endpointListener();

}
