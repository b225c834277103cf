#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qw::platform {

// A font by family, weight (CSS scale, 400 regular … 700 bold) and size in points.
// Face names of the original platform are mapped onto the fonts we ship or depend on:
// the "Avenir Next" faces and the system font onto Inter, the title font onto the
// free font file in resources/fonts.
class Font {
public:
    static constexpr std::string_view systemFamily = "Inter";
    static constexpr std::string_view titleFaceName = "kmSBBICsf";
    static constexpr std::string_view titleFamily = "Comfortaa";

    Font() = default;
    Font(std::string family, int weight, double pointSize);

    // The font for a face name, or nothing for a name we do not know (callers then keep
    // their current font, as the platform's lookup by name answers nil).
    static std::optional<Font> named(std::string_view faceName, double pointSize);
    static Font system(double pointSize, int weight = 400);
    static Font boldSystem(double pointSize) { return system(pointSize, 700); }
    static Font title(double pointSize);

    const std::string& family() const { return m_family; }
    int weight() const { return m_weight; }
    double pointSize() const { return m_pointSize; }
    Font withSize(double pointSize) const { return {m_family, m_weight, pointSize}; }

    // A Pango font description text, such as "Inter Semi-Bold 18px"; sizes are in
    // points and one point is one device pixel at scale 1.
    std::string pangoDescription() const;

    bool operator==(const Font&) const = default;

private:
    std::string m_family = std::string(systemFamily);
    int m_weight = 400;
    double m_pointSize = 13;
};

} // namespace qw::platform
