#pragma once

#include <vector>

#include "platform/graphics/Point.h"
#include "platform/views/LayerObject.h"

namespace qw::platform {

// A layer filled with a linear gradient (CAGradientLayer): colors[0] at the start point,
// the last colour at the end point, in unit coordinates of the bounds with y up (by default
// from the bottom centre (0.5, 0) to the top centre (0.5, 1)). Locations place the colours
// along that line; without one for each colour they are spread evenly.
class GradientLayerObject final : public LayerObject {
public:
    explicit GradientLayerObject(runtime::Class& cls);

    const std::vector<Colour>& colors() const { return m_colors; }
    void setColors(std::vector<Colour> colors);
    Point startPoint() const { return m_start; }
    void setStartPoint(Point p);
    Point endPoint() const { return m_end; }
    void setEndPoint(Point p);
    const std::vector<double>& locations() const { return m_locations; }
    void setLocations(std::vector<double> locations);

protected:
    void drawContent(Painter& painter, const Rect& bounds) const override;

private:
    std::vector<Colour> m_colors;
    Point m_start{0.5, 0};
    Point m_end{0.5, 1};
    std::vector<double> m_locations;
};

} // namespace qw::platform
