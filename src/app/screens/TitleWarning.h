#pragma once

#include <string>

namespace qw::platform {
class TextView;
}

namespace qw::app {

// A failure text shown in place of a screen's title. It is drawn in the warning colour, so
// it does not read as the title, at the largest size from `warningSize` down to
// `smallestWarningSize` at which the whole text stands within `room` points below the
// title's top edge (the distance to the top of what stands under the title), 2 points clear
// of it. A text too long for even the smallest size shows the lines that fit, the last
// ending in "…".
inline constexpr double warningSize = 16;
inline constexpr double smallestWarningSize = 12;
void showWarning(platform::TextView& title, const std::string& text, double room);

// The screen's own title in its place again: `text` in the title face at `size`, in the
// titles' colour, every line shown.
void showTitle(platform::TextView& title, const std::string& text, double size = 24);

} // namespace qw::app
