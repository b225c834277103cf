/*
 * Switches a title view between a warning text and the title itself. showWarning steps the title
 * face down one point at a time until the laid-out text fits the room, or else caps the line count
 * from the height of one measured line. showTitle restores colour, font and text, setting font and
 * text only when they differ.
 */
#include "app/screens/TitleWarning.h"

#include <algorithm>
#include <cmath>

#include "app/controls/Palette.h"
#include "platform/controls/TextView.h"
#include "platform/graphics/Font.h"

namespace qw::app {

void showWarning(platform::TextView& title, const std::string& text, double room)
{
    room -= 2;
    title.setMaximumNumberOfLines(0);
    title.setTextColor(Palette::Warning);
    title.setString(text);
    for (double size = warningSize; size >= smallestWarningSize; --size) {
        title.setFont(platform::Font::title(size));
        if (title.shownLayout().height() <= room)
            return;
    }
    // Even the smallest size takes more lines than there is room for: show those that fit.
    title.setString("X");
    const double line = title.shownLayout().height();
    title.setString(text);
    if (line > 0)
        title.setMaximumNumberOfLines(static_cast<std::size_t>(std::max(1.0, std::floor(room / line))));
}

void showTitle(platform::TextView& title, const std::string& text, double size)
{
    title.setMaximumNumberOfLines(0);
    title.setTextColor(Palette::ScreenTitle);
    if (title.font().pointSize() != size)
        title.setFont(platform::Font::title(size));
    if (title.string() != text)
        title.setString(text);
}

} // namespace qw::app
