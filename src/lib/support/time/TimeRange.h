#pragma once

#include "runtime/Time.h"

namespace qw::support {

// A span of time with both ends included, such as a whole day or month.
struct TimeRange {
    runtime::Time first;
    runtime::Time last;

    bool includes(const runtime::Time& t) const { return first <= t && t <= last; }
    bool operator==(const TimeRange&) const = default;
};

} // namespace qw::support
