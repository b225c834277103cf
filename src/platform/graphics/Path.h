#pragma once

#include <initializer_list>
#include <vector>

#include "platform/graphics/Rect.h"

namespace qw::platform {

// A vector path in the coordinates of the view that draws it: lines, cubic curves,
// rectangles, ovals and rounded rectangles with separate x and y radii. The Painter
// fills or strokes it.
class Path {
public:
    enum class Op { MoveTo, LineTo, CurveTo, Close };
    struct Element {
        Op op;
        Point points[3];
    };

    static Path rect(const Rect& r);
    // Radii are clamped to half the width and half the height.
    static Path roundedRect(const Rect& r, double xRadius, double yRadius);
    static Path oval(const Rect& r);
    // A closed polygon through the points, in order.
    static Path polygon(std::initializer_list<Point> points);
    static Path polygon(const std::vector<Point>& points);

    Path& moveTo(Point p);
    Path& lineTo(Point p);
    Path& curveTo(Point end, Point control1, Point control2);
    Path& close();
    Path& append(const Path& other);

    // Stroke width in points; 1 by default.
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double w) { m_lineWidth = w; }

    bool isEmpty() const { return m_elements.empty(); }
    const std::vector<Element>& elements() const { return m_elements; }
    // The smallest rectangle holding every point of the path (control points included).
    Rect bounds() const;

private:
    std::vector<Element> m_elements;
    double m_lineWidth = 1;
};

} // namespace qw::platform
