#pragma once

#include "runtime/Value.h"

namespace qw::runtime {

// The language's range: two ends (either may be nil for an open end) and whether the
// end itself is excluded. Ranges are immutable.
class Range {
public:
    Range(Value begin, Value end, bool exclusive) : begin_(std::move(begin)), end_(std::move(end)), exclusive_(exclusive) { }

    const Value& begin() const { return begin_; }
    const Value& end() const { return end_; }
    bool exclusive() const { return exclusive_; }
    // Whether v lies between the ends, by comparison (`cover?`).
    bool covers(const Value& v) const;

private:
    Value begin_;
    Value end_;
    bool exclusive_;
};

}
