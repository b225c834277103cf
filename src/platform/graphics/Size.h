#pragma once

namespace qw::platform {

// A width and a height in points. Either may be negative; Rect standardises them.
struct Size {
    double width = 0;
    double height = 0;

    constexpr Size() = default;
    constexpr Size(double w, double h) : width(w), height(h) {}

    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
    constexpr bool operator==(const Size&) const = default;
};

} // namespace qw::platform
