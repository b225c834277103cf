#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dates/TimeZone.h"
#include "runtime/Time.h"

namespace qw::conveniences {

// A date found in a text.
struct DateMatch {
    runtime::Time date;
    std::optional<platform::TimeZone> time_zone;  // when the text names one
    double duration = 0;  // seconds; only a range has one
    std::size_t location = 0;  // byte offset of the date in the text
    std::size_t length = 0;
};

// Recognises dates written in free English text: ISO 8601 dates and date-times
// ("2015-03-12", "2015-03-12T14:00:00Z"), the common English forms ("12 March 2015 14:00
// GMT", "Thursday, March 12, 2015 2:00 PM", with full or short month names) and days and
// times said relative to now ("tomorrow at 9", "next Tuesday at 5", "in 3 days"). A date
// without a zone is a local time; a date without a time is its day's midnight. A range
// ("March 12, 2015 2:00 PM - 4:00 PM", "2015-03-12 to 2015-03-14") is one date whose
// duration is the time between its ends. Its patterns are made once and shared; it may
// be used from any thread.
class DateDetector {
public:
    // Every date of the text, in text order.
    static std::vector<DateMatch> detect(std::string_view text);
};

} // namespace qw::conveniences
