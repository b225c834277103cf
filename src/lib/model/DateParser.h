#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "lib/conveniences/DateDetector.h"
#include "platform/dates/TimeZone.h"
#include "runtime/Time.h"

namespace qw::model {

// The record layer's reading of dates written in free text, over the conveniences'
// DateDetector (see there for what it recognises).
class DateParser {
public:
    using DateMatch = conveniences::DateMatch;

    // Every date of the text, in text order.
    static std::vector<DateMatch> detect(std::string_view text) { return conveniences::DateDetector::detect(text); }
    static std::vector<DateMatch> match(std::string_view text) { return detect(text); }

    // Of the first date of the text. ArgumentError when the text holds no date.
    static runtime::Time parse_date(std::string_view text);
    static std::optional<platform::TimeZone> parse_time_zone(std::string_view text);
    static double parse_duration(std::string_view text);
};

} // namespace qw::model
