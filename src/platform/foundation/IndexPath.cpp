/*
 * Holds NSIndexPath objects: the constructor refuses negative indexes, index_at_position() reads
 * one with a bounds check, and equality and hashing both use the whole list, so equal lists give
 * equal hashes.
 */
#include "platform/foundation/IndexPath.h"

#include <string>

#include "platform/foundation/PlatformClasses.h"
#include "runtime/ArgumentError.h"
#include "runtime/IndexError.h"

namespace qw::platform {

IndexPath::IndexPath(std::vector<std::int64_t> indexes)
    : runtime::Object(platformClass("NSIndexPath")), indexes_(std::move(indexes))
{
    for (std::int64_t index : indexes_)
        if (index < 0)
            throw runtime::ArgumentError("negative index " + std::to_string(index) + " in an index path");
}

std::shared_ptr<IndexPath> IndexPath::make(std::vector<std::int64_t> indexes)
{
    return std::make_shared<IndexPath>(std::move(indexes));
}

std::int64_t IndexPath::index_at_position(std::int64_t position) const
{
    // The negative test comes first because a negative position cast to size_t would wrap to a
    // huge number.
    if (position < 0 || static_cast<std::size_t>(position) >= indexes_.size())
        throw runtime::IndexError("position " + std::to_string(position) + " outside an index path of length " +
                                  std::to_string(indexes_.size()));
    return indexes_[static_cast<std::size_t>(position)];
}

bool IndexPath::equals(const runtime::Object& other) const
{
    // Only another IndexPath can be equal; an object of any other class gives false.
    auto* o = dynamic_cast<const IndexPath*>(&other);
    return o && o->indexes_ == indexes_;
}

std::size_t IndexPath::hashCode() const
{
    // Seeded with the length, then h = h * 31 + hash(i) for each index; where std::hash is the
    // identity, {1, 2} gives (2 * 31 + 1) * 31 + 2 = 1955.
    std::size_t h = indexes_.size();
    for (std::int64_t i : indexes_)
        h = h * 31 + std::hash<std::int64_t> {}(i);
    return h;
}

} // namespace qw::platform
