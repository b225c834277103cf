#pragma once

#include <cstdint>
#include <optional>

namespace qw::support {

// How far `advance` moves a time or a date. Years and months move the calendar with the
// day clamped to the target month; weeks and days move whole calendar days, and their
// fractions carry into hours; hours, minutes and seconds move elapsed time. A date uses
// only years, months, weeks and days.
struct AdvanceOptions {
    std::optional<std::int64_t> years {};
    std::optional<std::int64_t> months {};
    std::optional<double> weeks {};
    std::optional<double> days {};
    std::optional<double> hours {};
    std::optional<double> minutes {};
    std::optional<double> seconds {};
};

} // namespace qw::support
