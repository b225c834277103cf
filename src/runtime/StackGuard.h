#pragma once

#include <cstdint>

namespace qw::runtime {

// Raises SystemStackError when less than a margin of the calling thread's stack remains:
// 256 KiB, or a quarter of the stack when that is smaller (under the sanitizers, whose
// frames are larger, 1 MiB or half). Dispatch by name, `super` and block calls check on
// every call; typed code that recurses on its own calls it too.
void checkStack();

// The guard of one nested dispatch: checks the stack on entry and counts the depth, which
// stands in for the stack's bounds on a thread whose bounds cannot be read (10,000 nested
// dispatches at most).
class DispatchGuard {
public:
    DispatchGuard()
    {
        auto& s = state;
        auto sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        if (sp < s.limit || s.depth >= s.maxDepth) [[unlikely]]
            checkSlow(sp);
        ++s.depth;
    }
    ~DispatchGuard() { --state.depth; }
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

    struct State {
        std::uintptr_t limit;  // the lowest stack address that may be used before raising
        std::uint32_t depth;
        std::uint32_t maxDepth;
        bool known;            // bounds read (or found unreadable) on this thread
    };
    static constinit thread_local State state;

    // Reads the thread's bounds on first use, then raises if the stack is exhausted.
    static void checkSlow(std::uintptr_t sp);
};

}
