#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextTruncation.h"

namespace qw::app {

// A text a person wrote (a task, its actions, its reason) grows its row or box with its
// lines up to this many; beyond them the screen shows the beginning and "…", while the
// stored text stays whole.
inline constexpr std::size_t LongTextLines = 20;

// The text as a view `wrapWidth` wide shows it: whole up to LongTextLines lines, cut after.
inline std::string longTextShown(std::string_view text, const platform::Font& font, double wrapWidth)
{
    return platform::truncatedToLines(text, font, wrapWidth, LongTextLines);
}

} // namespace qw::app
