#include "runtime/List.h"

namespace qw::runtime {

Value List::at(std::int64_t index) const
{
    auto n = static_cast<std::int64_t>(items_.size());
    if (index < 0)
        index += n;
    if (index < 0 || index >= n)
        return Value();
    return items_[static_cast<std::size_t>(index)];
}

}
