#pragma once

#include <gdk/gdk.h>

#include "platform/graphics/Point.h"

namespace qw::platform::desktop {

// A wheel step as the program's scroll deltas: points, positive upwards and to the left.
// GDK counts steps (one notch of a wheel, or a fraction of one from a touchpad); a view
// that scrolls by the deltas it gets would move a point or two per notch.
namespace WheelMapping {

// Points a whole notch scrolls: about two rows of a list.
inline constexpr double PointsPerStep = 40;

// The deltas of a scroll event in `direction` (for GDK_SCROLL_SMOOTH, the event's own
// step fractions `stepsX`, `stepsY`, positive to the right and downwards).
Point deltas(GdkScrollDirection direction, double stepsX = 0, double stepsY = 0);

} // namespace WheelMapping
} // namespace qw::platform::desktop
