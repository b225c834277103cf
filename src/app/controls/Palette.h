#pragma once

#include "platform/graphics/Colour.h"

namespace qw::app {

namespace palette_detail {
constexpr platform::Colour rgb(double r, double g, double b, double a = 1) { return platform::Colour::from_bytes(r, g, b, a); }
constexpr platform::Colour device(double r, double g, double b, double a = 1)
{
    return platform::Colour::from_bytes(r, g, b, a, platform::Colour::Space::Device);
}
} // namespace palette_detail

// Every colour of the drawn controls, each in the colour space its control makes it in:
// the footer bar, the padded field's inner background and the sidebar button use device
// RGB, everything else the calibrated space of the colour conveniences.
struct Palette {
    using Colour = platform::Colour;

    // The program's green, for titles, labels and selected things.
    static constexpr Colour Sage = palette_detail::rgb(134, 144, 121);
    static constexpr Colour White = Colour::white();

    // Hint box and its pointer.
    static constexpr Colour HintShell = palette_detail::rgb(0, 0, 0, 0.03);
    static constexpr Colour HintBorder = palette_detail::rgb(0, 0, 0, 0.06);
    static constexpr Colour PointerOutline = palette_detail::rgb(240, 240, 240);

    // Date picker.
    static constexpr Colour PickerShell = palette_detail::rgb(0, 0, 0, 0.03);
    static constexpr Colour PickerBorder = palette_detail::rgb(0, 0, 0, 0.1);

    // Footer bar.
    static constexpr Colour FooterBackground = palette_detail::device(251, 250, 244);
    static constexpr Colour FooterTitle = palette_detail::device(134, 144, 121);
    static constexpr Colour FooterPressed = palette_detail::device(249, 248, 244);
    static constexpr Colour FooterLine = palette_detail::device(230, 230, 230);

    // Tab strip.
    static constexpr Colour TabTitle = Sage;
    static constexpr Colour TabBackground = palette_detail::rgb(242, 244, 239);
    static constexpr Colour TabBar = palette_detail::rgb(255, 255, 255);
    static constexpr Colour TabBarOutline = palette_detail::rgb(228, 233, 218);
    static constexpr Colour TabButton = palette_detail::rgb(255, 255, 255);

    // Padded text field: the inner field's background, fully transparent.
    static constexpr Colour FieldBackground = palette_detail::device(251, 250, 244, 0);

    // Form row.
    static constexpr Colour FormRow = palette_detail::rgb(248, 248, 248);
    static constexpr Colour FormRowAlternate = palette_detail::rgb(252, 252, 252);

    // Rounded button: the pressed colour when none was set.
    static constexpr Colour ButtonPressed = palette_detail::rgb(249, 248, 244);

    // Rating bar.
    static constexpr Colour RatingBackground = palette_detail::rgb(253, 255, 250);
    static constexpr Colour RatingHover = palette_detail::rgb(218, 229, 203);
    static constexpr Colour RatingSelection = Sage;
    static constexpr Colour RatingDivider = palette_detail::rgb(214, 222, 199);
    static constexpr Colour RatingDividerHover = palette_detail::rgb(191, 202, 168);
    static constexpr Colour RatingDividerSelected = palette_detail::rgb(150, 159, 138);

    // Sidebar button.
    static constexpr Colour SidebarHover = palette_detail::device(243, 242, 236);
    static constexpr Colour SidebarRest = palette_detail::device(249, 248, 244);

    // List.
    static constexpr Colour ListSelected = Sage;
    static constexpr Colour ListAlternate = palette_detail::rgb(247, 251, 237);
    static constexpr Colour ListRow = palette_detail::rgb(255, 255, 255);
    static constexpr Colour ListSelectionShape = palette_detail::rgb(224, 45, 0);
    static constexpr Colour ListSelectionShapeNoneAlternate = palette_detail::rgb(252, 253, 250);
    static constexpr Colour ListSelectionShapeNone = palette_detail::rgb(250, 252, 246);
};

} // namespace qw::app
