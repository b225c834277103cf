#pragma once

#include <cstdint>
#include <optional>

#include "runtime/Time.h"
#include "runtime/Value.h"

namespace qw::conveniences {

// How far `delta` moves a date. Hours, minutes and seconds move elapsed time, first;
// months and years move the calendar month by month (the day clamped to the target
// month's last day, the wall-clock time kept); days and weeks move whole calendar days
// and keep the wall-clock time across a daylight-saving change, unless hours, minutes or
// seconds were given at all (then a day is 86400 seconds).
struct DeltaComponents {
    std::int64_t years = 0;
    std::int64_t months = 0;
    double weeks = 0;
    double days = 0;
    std::optional<double> hours {};
    std::optional<double> minutes {};
    std::optional<double> seconds {};
};

runtime::Time delta(const runtime::Time& date, const DeltaComponents& components);

// The same from a dictionary with the symbol keys years, months, weeks, days, hours,
// minutes and seconds (nil counts as absent). Another key raises RuntimeError
// "Unknown arguments [:fortnights]"; months or years that are not integers raise
// NoMethodError ("undefined method `times' for 1.5:Float").
DeltaComponents delta_components(const runtime::Dictionary& components);
runtime::Time delta(const runtime::Time& date, const runtime::Dictionary& components);

} // namespace qw::conveniences
