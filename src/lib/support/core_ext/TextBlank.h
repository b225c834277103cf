#pragma once

#include <string_view>

namespace qw::support {

// A text is blank when it holds no character outside the Unicode White_Space set (so the
// empty text and a text of no-break spaces are blank).
bool blank(std::string_view text);

} // namespace qw::support
