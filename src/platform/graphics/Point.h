#pragma once

namespace qw::platform {

// A location in points. Which way y grows depends on the coordinate space it is given in.
struct Point {
    double x = 0;
    double y = 0;

    constexpr Point() = default;
    constexpr Point(double x_, double y_) : x(x_), y(y_) {}

    constexpr Point offsetBy(double dx, double dy) const { return {x + dx, y + dy}; }
    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    constexpr bool operator==(const Point&) const = default;
};

} // namespace qw::platform
