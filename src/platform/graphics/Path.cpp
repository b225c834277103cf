/*
 * Records a path as a list of elements, each an operation with up to three points, built by
 * chaining `moveTo`, `lineTo`, `curveTo` and `close`. The shape factories standardise their
 * rectangle first and emit closed outlines; ovals reuse the rounded rectangle. The Painter replays
 * the elements into Cairo, and `bounds` scans only the points each operation actually uses.
 */
#include "platform/graphics/Path.h"

#include <algorithm>
#include <limits>

namespace qw::platform {

namespace {
// Control-point distance for a quarter ellipse drawn with one cubic curve.
constexpr double kappa = 0.5522847498307936;
} // namespace

Path& Path::moveTo(Point p)
{
    // The unused point slots stay at the origin.
    m_elements.push_back({Op::MoveTo, {p, {}, {}}});
    return *this;
}

Path& Path::lineTo(Point p)
{
    // A line with no current point starts a subpath at its end instead.
    if (m_elements.empty())
        return moveTo(p);
    m_elements.push_back({Op::LineTo, {p, {}, {}}});
    return *this;
}

Path& Path::curveTo(Point end, Point c1, Point c2)
{
    // An empty path first moves to the first control point, then stores control1, control2, end in
    // that order.
    if (m_elements.empty())
        moveTo(c1);
    m_elements.push_back({Op::CurveTo, {c1, c2, end}});
    return *this;
}

Path& Path::close()
{
    // A close on an empty path, or right after another close, adds nothing.
    if (!m_elements.empty() && m_elements.back().op != Op::Close)
        m_elements.push_back({Op::Close, {}});
    return *this;
}

Path& Path::append(const Path& other)
{
    // Only the elements are copied; this path keeps its own line width.
    m_elements.insert(m_elements.end(), other.m_elements.begin(), other.m_elements.end());
    return *this;
}

Path Path::rect(const Rect& r)
{
    Rect s = r.standardized();
    Path p;
    p.moveTo({s.minX(), s.minY()}).lineTo({s.maxX(), s.minY()}).lineTo({s.maxX(), s.maxY()}).lineTo({s.minX(), s.maxY()}).close();
    return p;
}

Path Path::roundedRect(const Rect& r, double xRadius, double yRadius)
{
    Rect s = r.standardized();
    // A 20×10 rectangle with radii 15 and 8 gets rx 10 and ry 5; a radius of zero falls back to
    // the plain rectangle.
    double rx = std::clamp(xRadius, 0.0, s.width() / 2);
    double ry = std::clamp(yRadius, 0.0, s.height() / 2);
    if (rx <= 0 || ry <= 0)
        return rect(s);
    const double x0 = s.minX(), x1 = s.maxX(), y0 = s.minY(), y1 = s.maxY();
    // Each corner's control points sit kappa times the radius along the tangents from the arc's
    // ends.
    const double kx = rx * kappa, ky = ry * kappa;
    Path p;
    // Starts just past the top-left corner on the minY edge, then goes round the corners at
    // maxX/minY, maxX/maxY, minX/maxY and minX/minY.
    p.moveTo({x0 + rx, y0});
    p.lineTo({x1 - rx, y0});
    p.curveTo({x1, y0 + ry}, {x1 - rx + kx, y0}, {x1, y0 + ry - ky});
    p.lineTo({x1, y1 - ry});
    p.curveTo({x1 - rx, y1}, {x1, y1 - ry + ky}, {x1 - rx + kx, y1});
    p.lineTo({x0 + rx, y1});
    p.curveTo({x0, y1 - ry}, {x0 + rx - kx, y1}, {x0, y1 - ry + ky});
    p.lineTo({x0, y0 + ry});
    p.curveTo({x0 + rx, y0}, {x0, y0 + ry - ky}, {x0 + rx - kx, y0});
    p.close();
    return p;
}

Path Path::oval(const Rect& r)
{
    Rect s = r.standardized();
    // A 40×20 oval gets radii 20 and 10, so each straight segment has zero length and only the
    // four curves remain.
    return roundedRect(s, s.width() / 2, s.height() / 2);
}

Path Path::polygon(std::initializer_list<Point> points) { return polygon(std::vector<Point>(points)); }

Path Path::polygon(const std::vector<Point>& points)
{
    Path p;
    for (size_t i = 0; i < points.size(); ++i)
        i == 0 ? p.moveTo(points[i]) : p.lineTo(points[i]);
    if (!points.empty())
        p.close();
    return p;
}

Rect Path::bounds() const
{
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
    double x1 = -x0, y1 = -x0;
    bool any = false;
    for (const Element& e : m_elements) {
        // A curve contributes its three points, a close none; a path with no points gives the
        // empty rectangle at the origin.
        int n = e.op == Op::CurveTo ? 3 : e.op == Op::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            any = true;
            x0 = std::min(x0, e.points[i].x);
            y0 = std::min(y0, e.points[i].y);
            x1 = std::max(x1, e.points[i].x);
            y1 = std::max(y1, e.points[i].y);
        }
    }
    return any ? Rect::fromEdges(x0, y0, x1, y1) : Rect{};
}

} // namespace qw::platform
