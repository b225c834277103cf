/*
 * Converts GDK scroll events into point deltas, flipping GDK's right- and down-positive steps to
 * the program's left- and up-positive sense. Example: a smooth step of 0.5 downwards gives a y
 * delta of -20.
 */
#include "platform/desktop/WheelMapping.h"

namespace qw::platform::desktop::WheelMapping {

Point deltas(GdkScrollDirection direction, double stepsX, double stepsY)
{
    switch (direction) {
    case GDK_SCROLL_UP: return {0, PointsPerStep};
    case GDK_SCROLL_DOWN: return {0, -PointsPerStep};
    case GDK_SCROLL_LEFT: return {PointsPerStep, 0};
    case GDK_SCROLL_RIGHT: return {-PointsPerStep, 0};
    case GDK_SCROLL_SMOOTH: return {-stepsX * PointsPerStep, -stepsY * PointsPerStep};
    }
    // A direction not listed scrolls nothing.
    return {};
}

} // namespace qw::platform::desktop::WheelMapping
