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

// The font and the number of lines for a text shown in a box of fixed size.
struct TextFit {
    Font font;
    size_t lines;
};

// The largest size, from `font`'s own down by whole points to `minimumSize`, at which the
// text wrapped at `wrapWidth` takes no more lines than `maxLines` (0: any number) and no
// more than lie whole within `height`, with that many lines. When the text fits at no
// such size: the minimum size, with the lines that lie whole within the height there (at
// least one, at most `maxLines`), for truncatedToLines to cut the text to.
TextFit fittedToBox(std::string_view text, const Font& font, double wrapWidth, double height, size_t maxLines, double minimumSize);

} // namespace qw::platform
