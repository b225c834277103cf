#pragma once

#include <functional>
#include <utility>

#include "platform/foundation/RunLoop.h"

namespace qw::platform {

// Runs its action when the scope ends, however it ends (unless dismissed). A chain of
// timers that re-arms itself does so in a guard, so that an exception in one step
// never breaks the chain. The action runs guarded: what it throws is logged, never
// thrown out of the destructor.
template <typename Action>
class ScopeGuard {
public:
    explicit ScopeGuard(Action action) : action_(std::move(action)) {}
    ~ScopeGuard()
    {
        if (active_)
            RunLoop::run_guarded("scope guard", std::ref(action_));
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

    void dismiss() { active_ = false; }

private:
    Action action_;
    bool active_ = true;
};

} // namespace qw::platform
