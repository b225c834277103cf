/*
 * Draws a linear gradient that fills the layer's bounds. Each setter stores its value and calls
 * changed().
 */
#include "platform/views/GradientLayerObject.h"

#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"

namespace qw::platform {

GradientLayerObject::GradientLayerObject(runtime::Class& cls) : LayerObject(cls) {}

void GradientLayerObject::setColors(std::vector<Colour> colors)
{
    m_colors = std::move(colors);
    changed();
}

void GradientLayerObject::setStartPoint(Point p)
{
    m_start = p;
    changed();
}

void GradientLayerObject::setEndPoint(Point p)
{
    m_end = p;
    changed();
}

void GradientLayerObject::setLocations(std::vector<double> locations)
{
    m_locations = std::move(locations);
    changed();
}

void GradientLayerObject::drawContent(Painter& painter, const Rect& bounds) const
{
    if (m_colors.empty())
        return;
    std::vector<std::pair<double, Colour>> stops;
    // Locations are used only when there is exactly one per colour; otherwise stops are spaced
    // evenly, so three colours sit at 0, 0.5 and 1, and a single colour sits at 0.
    const bool placed = m_locations.size() == m_colors.size();
    for (std::size_t i = 0; i < m_colors.size(); ++i) {
        double at = placed ? m_locations[i] : (m_colors.size() == 1 ? 0.0 : double(i) / double(m_colors.size() - 1));
        stops.emplace_back(at, m_colors[i]);
    }
    // Start and end are unit coordinates within the bounds: (0.5, 1) on a 200 by 100 rect at (10,
    // 20) maps to (110, 120).
    Point from{bounds.minX() + m_start.x * bounds.width(), bounds.minY() + m_start.y * bounds.height()};
    Point to{bounds.minX() + m_end.x * bounds.width(), bounds.minY() + m_end.y * bounds.height()};
    painter.fillPathWithGradient(Path::rect(bounds), from, to, stops);
}

} // namespace qw::platform
