#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/Object.h"

namespace qw::platform {

// An immutable list of non-negative integer positions (section, row…), an object of the
// class NSIndexPath.
class IndexPath final : public runtime::Object {
public:
    // ArgumentError for a negative index.
    explicit IndexPath(std::vector<std::int64_t> indexes);
    static std::shared_ptr<IndexPath> make(std::vector<std::int64_t> indexes);

    std::size_t length() const { return indexes_.size(); }
    // IndexError for a position outside 0 to length - 1.
    std::int64_t index_at_position(std::int64_t position) const;
    const std::vector<std::int64_t>& to_a() const { return indexes_; }

    bool equals(const runtime::Object& other) const override;
    std::size_t hashCode() const override;

private:
    std::vector<std::int64_t> indexes_;
};

} // namespace qw::platform
