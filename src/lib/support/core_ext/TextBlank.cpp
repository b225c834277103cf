/*
 * Decodes the UTF-8 text one character at a time and answers false at the first character outside
 * Unicode White_Space, or at the first malformed sequence, which U8_NEXT reports as a negative
 * value.
 */
#include "lib/support/core_ext/TextBlank.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace qw::support {

bool blank(std::string_view text)
{
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            return false;
    }
    return true;
}

} // namespace qw::support
