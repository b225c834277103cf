/*
 * Answers the date, time zone or duration of the first date DateDetector finds in the text; each
 * call runs detection afresh and raises ArgumentError, quoting the text, when nothing is found.
 */
#include "lib/model/DateParser.h"

#include <string>

#include "runtime/ArgumentError.h"

namespace qw::model {

namespace {

DateParser::DateMatch first_date(std::string_view text)
{
    auto dates = DateParser::detect(text);
    if (dates.empty())
        throw runtime::ArgumentError("no date found in the text \"" + std::string(text) + "\"");
    return dates.front();
}

} // namespace

runtime::Time DateParser::parse_date(std::string_view text)
{
    return first_date(text).date;
}

std::optional<platform::TimeZone> DateParser::parse_time_zone(std::string_view text)
{
    return first_date(text).time_zone;
}

double DateParser::parse_duration(std::string_view text)
{
    return first_date(text).duration;
}

} // namespace qw::model
