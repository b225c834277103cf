#pragma once

#include <memory>

#include "lib/conveniences/BlockTimer.h"
#include "runtime/Object.h"

namespace qw::conveniences {

// A block timer as an object of the class NSTimer: `invalidate`, `isValid`, `userInfo`
// and `timeInterval` answer for it.
class TimerObject final : public runtime::Object {
public:
    explicit TimerObject(std::shared_ptr<BlockTimer> timer);
    std::shared_ptr<BlockTimer> timer;

    static runtime::Class& classObject();
};

} // namespace qw::conveniences
