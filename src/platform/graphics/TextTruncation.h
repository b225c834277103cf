#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/graphics/Font.h"

namespace qw::platform {

// Texts cut short for showing: the beginning that fits and an ellipsis. Each measures
// about as much text as it shows, so a text of any length costs no more than a short one.

// What ends a cut text.
inline constexpr std::string_view Ellipsis = "…";

// The text when it fits on one line `width` wide; otherwise the longest beginning that fits
// together with "…" (spaces before it dropped). A line break ends the line: the first line
// of a longer text gets the "…" as well.
std::string truncatedToWidth(std::string_view text, const Font& font, double width);

// The text when it takes no more than `maxLines` lines wrapped at `wrapWidth`; otherwise the
// text of those lines, the last cut to leave room for "…".
std::string truncatedToLines(std::string_view text, const Font& font, double wrapWidth, size_t maxLines);

} // namespace qw::platform
