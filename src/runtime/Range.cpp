/*
 * Tests membership in a range whose nil ends are unbounded; a value that cannot be compared with
 * an end is outside.
 */
#include "runtime/Range.h"

namespace qw::runtime {

bool Range::covers(const Value& v) const
{
    if (!begin_.isNil()) {
        auto c = begin_.compare(v);
        if (!c || *c > 0)
            return false;
    }
    if (!end_.isNil()) {
        auto c = v.compare(end_);
        if (!c || *c > 0 || (exclusive_ && *c == 0))
            return false;
    }
    return true;
}

}
