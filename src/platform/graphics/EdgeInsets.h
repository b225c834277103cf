#pragma once

#include "platform/graphics/Rect.h"

namespace qw::platform {

// Distances from each edge of a rectangle. Top and bottom mean the visual edges: in an
// unflipped space the top edge is at maxY, in a flipped one at minY.
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    constexpr Rect inset(const Rect& r, bool flipped = false) const
    {
        Rect s = r.standardized();
        double lowY = flipped ? top : bottom;
        return {s.origin.x + left, s.origin.y + lowY, s.size.width - left - right, s.size.height - top - bottom};
    }
    constexpr bool operator==(const EdgeInsets&) const = default;
};

} // namespace qw::platform
