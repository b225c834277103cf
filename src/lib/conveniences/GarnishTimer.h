#pragma once

#include "lib/conveniences/BlockTimer.h"

namespace qw::conveniences {

// The timer module's functions: `after` is `later` and `every` is `every` of the time.
struct GarnishTimer {
    static std::shared_ptr<BlockTimer> after(const support::Number& time, BlockTimer::Block block,
                                             runtime::Value user_info = {})
    {
        return later(time, std::move(block), std::move(user_info));
    }
    static std::shared_ptr<BlockTimer> every(const support::Number& time, BlockTimer::Block block,
                                             runtime::Value user_info = {})
    {
        return conveniences::every(time, std::move(block), std::move(user_info));
    }
};

} // namespace qw::conveniences
