#pragma once

#include <functional>

namespace qw::platform {

// One running copy of the program per user session. The first launch claims the
// session; a later launch finds the claim taken, asks the running copy to show itself
// and ends. A claim that the session cannot give (no place for the lock) is logged and
// the program runs on as if it were the first.
class SingleInstance {
public:
    enum class Claim {
        First,       // this process is the one instance
        AnotherRuns, // a running instance holds the claim
        Unavailable, // no claim could be made either way
    };

    virtual ~SingleInstance() = default;

    virtual Claim claim() = 0;
    // In the claiming process: `show` runs on the main loop each time a later launch
    // asks for it. Requests made before the handler is set wait for it.
    virtual void setShowHandler(std::function<void()> show) = 0;
    // In a later launch: asks the running instance to show itself; false when it could
    // not be reached.
    virtual bool askRunningToShow() = 0;
};

} // namespace qw::platform
