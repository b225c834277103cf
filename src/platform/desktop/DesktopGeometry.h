#pragma once

#include "platform/graphics/Rect.h"

namespace qw::platform::desktop {

// Converts between our global coordinates (origin at the primary monitor's bottom-left,
// y up) and GDK's (origin at the top-left of the whole X screen, y down). The primary
// monitor's frame is given in GDK's coordinates.
class DesktopGeometry {
public:
    explicit DesktopGeometry(Rect primaryInGdk = {0, 0, 1920, 1080}) : m_primary(primaryInGdk) {}

    Rect primaryInGdk() const { return m_primary; }

    Rect toGdk(const Rect& global) const
    {
        Rect r = global.standardized();
        return {m_primary.minX() + r.minX(), m_primary.maxY() - r.maxY(), r.width(), r.height()};
    }
    Rect fromGdk(const Rect& gdk) const
    {
        Rect r = gdk.standardized();
        return {r.minX() - m_primary.minX(), m_primary.maxY() - r.maxY(), r.width(), r.height()};
    }
    Point pointFromGdk(Point gdk) const { return {gdk.x - m_primary.minX(), m_primary.maxY() - gdk.y}; }

private:
    Rect m_primary;
};

} // namespace qw::platform::desktop
