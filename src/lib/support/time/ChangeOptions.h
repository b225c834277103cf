#pragma once

#include <cstdint>
#include <optional>

namespace qw::support {

// The calendar fields that `change` replaces; a field left empty keeps the receiver's
// own, except that setting the hour resets minutes, seconds and the fraction, setting the
// minute resets seconds and the fraction, and setting the second resets the fraction.
// `nsec` is the fraction of the second in nanoseconds. A date uses only year, month, day.
struct ChangeOptions {
    std::optional<int> year {};
    std::optional<int> month {};
    std::optional<int> day {};
    std::optional<int> hour {};
    std::optional<int> min {};
    std::optional<int> sec {};
    std::optional<std::int64_t> nsec {};
};

} // namespace qw::support
