/*
 * Builds an NSSet object from values, keeping the first of each group of elements equal under eql,
 * in the order first seen.
 */
#include "platform/foundation/ValueSet.h"

#include <algorithm>

#include "platform/foundation/PlatformClasses.h"

namespace qw::platform {

ValueSet::ValueSet(const std::vector<runtime::Value>& elements) : runtime::Object(platformClass("NSSet"))
{
    // Each element is checked against all those kept so far, so building takes time quadratic in
    // the count.
    for (const auto& v : elements)
        if (!contains(v))
            elements_.push_back(v);
}

std::shared_ptr<ValueSet> ValueSet::make(const std::vector<runtime::Value>& elements)
{
    return std::make_shared<ValueSet>(elements);
}

bool ValueSet::contains(const runtime::Value& v) const
{
    return std::any_of(elements_.begin(), elements_.end(), [&v](const runtime::Value& e) { return e.eql(v); });
}

} // namespace qw::platform
