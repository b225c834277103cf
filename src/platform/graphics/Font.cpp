/*
 * Describes fonts by family, CSS-style weight and point size. It maps a fixed list of face names
 * onto such fonts and writes a font as a Pango description text.
 */
#include "platform/graphics/Font.h"

#include <array>
#include <cstdio>
#include <utility>

namespace qw::platform {

Font::Font(std::string family, int weight, double pointSize)
    : m_family(std::move(family)), m_weight(weight), m_pointSize(pointSize)
{
}

std::optional<Font> Font::named(std::string_view faceName, double pointSize)
{
    struct Face {
        std::string_view name;
        std::string_view family;
        int weight;
    };
    // Names match exactly and case-sensitively; the spaced and the hyphenated Avenir Next names
    // both land on the system family at the listed weight.
    static constexpr std::array faces{
        Face{"Avenir Next", systemFamily, 400},
        Face{"Avenir Next Regular", systemFamily, 400},
        Face{"Avenir Next Medium", systemFamily, 500},
        Face{"Avenir Next Demi Bold", systemFamily, 600},
        Face{"Avenir Next Bold", systemFamily, 700},
        Face{"AvenirNext-Regular", systemFamily, 400},
        Face{"AvenirNext-Medium", systemFamily, 500},
        Face{"AvenirNext-DemiBold", systemFamily, 600},
        Face{"AvenirNext-Bold", systemFamily, 700},
        Face{"Inter", systemFamily, 400},
        Face{titleFaceName, titleFamily, 700},
    };
    for (const Face& f : faces)
        if (f.name == faceName)
            return Font(std::string(f.family), f.weight, pointSize);
    return std::nullopt;
}

Font Font::system(double pointSize, int weight) { return {std::string(systemFamily), weight, pointSize}; }

Font Font::title(double pointSize) { return {std::string(titleFamily), 700, pointSize}; }

std::string Font::pangoDescription() const
{
    char size[32];
    // %g drops trailing zeros: 18 gives "18px" and 13.5 gives "13.5px".
    std::snprintf(size, sizeof size, "%gpx", m_pointSize);
    // Weights are spelled as Pango's description parser knows them.
    const char* weight = m_weight >= 800 ? "Ultra-Bold"
                       : m_weight >= 700 ? "Bold"
                       : m_weight >= 600 ? "Semi-Bold"
                       : m_weight >= 500 ? "Medium"
                       : m_weight >= 400 ? ""
                       : m_weight >= 300 ? "Light"
                                         : "Thin";
    // The comma ends the family list, so a family name is not read as style words; weight 600 at
    // 18 points gives "Inter, Semi-Bold 18px".
    std::string d = m_family + ",";
    if (*weight)
        d += std::string(" ") + weight;
    d += " ";
    d += size;
    return d;
}

} // namespace qw::platform
