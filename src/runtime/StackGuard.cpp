/*
 * Implements the slow path of the per-thread stack check. A thread's stack bounds are read from
 * pthread only when a check first reaches this path, and become an address limit (the low end plus
 * a margin) or, if they cannot be read, a cap on dispatch depth. Each thread's state starts with
 * the limit at the highest address, so the first check on any thread always reaches checkSlow.
 */
#include "runtime/StackGuard.h"

#include <pthread.h>

#include <algorithm>
#include <limits>

#include "runtime/SystemStackError.h"

namespace qw::runtime {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t marginCap = 1024 * 1024;
constexpr std::size_t marginDivisor = 2;
#else
constexpr std::size_t marginCap = 256 * 1024;
constexpr std::size_t marginDivisor = 4;
#endif
constexpr std::uint32_t depthWithoutBounds = 10'000;

void readBounds(DispatchGuard::State& s)
{
    s.known = true;
    pthread_attr_t attr;
    void* low = nullptr;
    std::size_t size = 0;
    bool read = false;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        read = pthread_attr_getstack(&attr, &low, &size) == 0 && low && size > 0;
        pthread_attr_destroy(&attr);
    }
    if (read) {
        // Example: an 8 MiB stack gives a margin of min(256 KiB, 2 MiB) = 256 KiB above its low
        // end.
        s.limit = reinterpret_cast<std::uintptr_t>(low) + std::min(marginCap, size / marginDivisor);
        s.maxDepth = std::numeric_limits<std::uint32_t>::max();
    } else {
        // A limit of 0 can never exceed the stack pointer, so only the depth cap applies on this
        // thread.
        s.limit = 0;
        s.maxDepth = depthWithoutBounds;
    }
}

}

constinit thread_local DispatchGuard::State DispatchGuard::state {
    std::numeric_limits<std::uintptr_t>::max(), 0, std::numeric_limits<std::uint32_t>::max(), false
};

void DispatchGuard::checkSlow(std::uintptr_t sp)
{
    auto& s = state;
    if (!s.known) {
        readBounds(s);
        // Only the first slow call on a thread may return without raising; once bounds are known,
        // reaching here means a limit was crossed.
        if (sp >= s.limit && s.depth < s.maxDepth)
            return;
    }
    throw SystemStackError();
}

void checkStack()
{
    auto sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (sp < DispatchGuard::state.limit) [[unlikely]]
        DispatchGuard::checkSlow(sp);
}

}
