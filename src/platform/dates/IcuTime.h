#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include "runtime/Time.h"

// Conversions between our instants and ICU's milliseconds and texts, shared by the date
// classes of this folder.
namespace qw::platform::detail {

constexpr std::int64_t NS_PER_MS = 1'000'000;

inline std::int64_t whole_milliseconds(const runtime::Time& time)
{
    const std::int64_t ns = time.nanoseconds_since_epoch();
    return ns / NS_PER_MS - (ns % NS_PER_MS < 0 ? 1 : 0);
}

// The nanoseconds below the millisecond, which ICU does not keep.
inline std::int64_t sub_millisecond(const runtime::Time& time)
{
    return time.nanoseconds_since_epoch() - whole_milliseconds(time) * NS_PER_MS;
}

inline UDate to_udate(const runtime::Time& time) { return static_cast<UDate>(whole_milliseconds(time)); }

inline std::int64_t udate_to_nanoseconds(UDate date, std::int64_t sub_ms = 0)
{
    return static_cast<std::int64_t>(date) * NS_PER_MS + sub_ms;
}

inline icu::UnicodeString to_unicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string to_utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace qw::platform::detail
