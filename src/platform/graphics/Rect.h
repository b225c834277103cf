#pragma once

#include <algorithm>
#include <cmath>
#include <ostream>

#include "platform/graphics/Point.h"
#include "platform/graphics/Size.h"

namespace qw::platform {

// An origin and a size. The edge getters (minX … maxY, width, height) read the
// standardised rectangle, so a rectangle with a negative width or height answers the
// same edges as the one it describes with positive extents.
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double w, double h) : origin(x, y), size(w, h) {}

    static constexpr Rect fromEdges(double minX, double minY, double maxX, double maxY)
    {
        return {minX, minY, maxX - minX, maxY - minY};
    }

    constexpr Rect standardized() const
    {
        Rect r = *this;
        if (r.size.width < 0) {
            r.origin.x += r.size.width;
            r.size.width = -r.size.width;
        }
        if (r.size.height < 0) {
            r.origin.y += r.size.height;
            r.size.height = -r.size.height;
        }
        return r;
    }

    constexpr double minX() const { return std::min(origin.x, origin.x + size.width); }
    constexpr double maxX() const { return std::max(origin.x, origin.x + size.width); }
    constexpr double midX() const { return origin.x + size.width / 2; }
    constexpr double minY() const { return std::min(origin.y, origin.y + size.height); }
    constexpr double maxY() const { return std::max(origin.y, origin.y + size.height); }
    constexpr double midY() const { return origin.y + size.height / 2; }
    constexpr double width() const { return size.width < 0 ? -size.width : size.width; }
    constexpr double height() const { return size.height < 0 ? -size.height : size.height; }
    constexpr Point center() const { return {midX(), midY()}; }

    constexpr bool isEmpty() const { return size.width == 0 || size.height == 0; }

    // Half-open on the max edges, so that adjacent rectangles never both contain a point.
    constexpr bool contains(Point p) const
    {
        return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    constexpr bool contains(const Rect& r) const
    {
        return !isEmpty() && !r.isEmpty() && r.minX() >= minX() && r.maxX() <= maxX() &&
               r.minY() >= minY() && r.maxY() <= maxY();
    }
    constexpr bool intersects(const Rect& r) const { return !intersection(r).isEmpty(); }

    // The empty rectangle at the origin when the two do not overlap.
    constexpr Rect intersection(const Rect& r) const
    {
        double x0 = std::max(minX(), r.minX());
        double y0 = std::max(minY(), r.minY());
        double x1 = std::min(maxX(), r.maxX());
        double y1 = std::min(maxY(), r.maxY());
        if (x1 <= x0 || y1 <= y0 || isEmpty() || r.isEmpty())
            return {};
        return fromEdges(x0, y0, x1, y1);
    }
    constexpr Rect unionWith(const Rect& r) const
    {
        if (isEmpty())
            return r.standardized();
        if (r.isEmpty())
            return standardized();
        return fromEdges(std::min(minX(), r.minX()), std::min(minY(), r.minY()),
                         std::max(maxX(), r.maxX()), std::max(maxY(), r.maxY()));
    }
    constexpr Rect offsetBy(double dx, double dy) const { return {origin.offsetBy(dx, dy), size}; }
    // Positive insets shrink the rectangle on every side.
    constexpr Rect insetBy(double dx, double dy) const
    {
        Rect s = standardized();
        return {s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy};
    }
    // The smallest rectangle on whole points that covers this one.
    Rect integral() const
    {
        if (isEmpty())
            return {};
        return fromEdges(std::floor(minX()), std::floor(minY()), std::ceil(maxX()), std::ceil(maxY()));
    }

    constexpr bool operator==(const Rect&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    return os << "{{" << r.origin.x << ", " << r.origin.y << "}, {" << r.size.width << ", " << r.size.height << "}}";
}
inline std::ostream& operator<<(std::ostream& os, const Point& p) { return os << "{" << p.x << ", " << p.y << "}"; }
inline std::ostream& operator<<(std::ostream& os, const Size& s) { return os << "{" << s.width << ", " << s.height << "}"; }

} // namespace qw::platform
