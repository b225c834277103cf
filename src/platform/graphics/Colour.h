#pragma once

namespace qw::platform {

// An RGB colour with alpha, components nominally from 0 to 1, in the calibrated
// (generic) or the device RGB colour space. Components are kept as given; drawing
// clamps them. Two colours are equal when their space and all four components are.
class Colour {
public:
    enum class Space { Calibrated, Device };

    constexpr Colour() = default;
    constexpr Colour(double red, double green, double blue, double alpha = 1.0, Space space = Space::Calibrated)
        : red_(red), green_(green), blue_(blue), alpha_(alpha), space_(space)
    {
    }

    // From components out of 255 (each divided by 255.0); alpha stays 0-1.
    static constexpr Colour from_bytes(double red, double green, double blue, double alpha = 1.0,
                                       Space space = Space::Calibrated)
    {
        return Colour(red / 255.0, green / 255.0, blue / 255.0, alpha, space);
    }
    static constexpr Colour device(double red, double green, double blue, double alpha = 1.0)
    {
        return Colour(red, green, blue, alpha, Space::Device);
    }

    constexpr double red() const { return red_; }
    constexpr double green() const { return green_; }
    constexpr double blue() const { return blue_; }
    constexpr double alpha() const { return alpha_; }
    constexpr Space space() const { return space_; }

    constexpr Colour with_alpha(double alpha) const { return Colour(red_, green_, blue_, alpha, space_); }

    friend constexpr bool operator==(const Colour&, const Colour&) = default;

    static constexpr Colour black() { return Colour(0, 0, 0); }
    static constexpr Colour white() { return Colour(1, 1, 1); }
    static constexpr Colour clear() { return Colour(0, 0, 0, 0); }

private:
    double red_ = 0;
    double green_ = 0;
    double blue_ = 0;
    double alpha_ = 1;
    Space space_ = Space::Calibrated;
};

} // namespace qw::platform
