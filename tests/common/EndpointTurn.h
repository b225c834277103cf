#pragma once

#include <chrono>
#include <string>

// The program's endpoint listens on a fixed port of the loopback (41213): two tests that
// start it at once in one network namespace collide, and the second program cannot
// listen. So a test takes the endpoint's turn before it starts the real program or the
// endpoint on that port, and keeps it for as long as its process runs (it ends the
// programs it started before that): an exclusive lock on a file named after the network
// namespace, so that only tests in the same namespace take turns.
namespace qw::testing {

// Takes the turn (at once when this process has it already). Answers "" once it has it,
// else what kept it: waiting longer than `limit`, or a lock that could not be made.
std::string takeEndpointTurn(std::chrono::seconds limit = std::chrono::seconds(300));

}
