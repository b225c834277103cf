#pragma once

#include "platform/graphics/Colour.h"

namespace qw::app {

namespace palette_detail {
constexpr platform::Colour rgb(double r, double g, double b, double a = 1) { return platform::Colour::from_bytes(r, g, b, a); }
// The same colour in device RGB: the footer bar, the padded field's inner background and
// the sidebar button make their colours in that space.
constexpr platform::Colour device(platform::Colour c)
{
    return platform::Colour(c.red(), c.green(), c.blue(), c.alpha(), platform::Colour::Space::Device);
}
constexpr platform::Colour device(double r, double g, double b, double a = 1) { return device(rgb(r, g, b, a)); }
} // namespace palette_detail

// Every colour of the drawn controls and of the screens' shared styles. The program's own
// colours are named once; each control's colour names one of them or is its own.
struct Palette {
    using Colour = platform::Colour;

    // The program's green, for titles, labels and selected things.
    static constexpr Colour Sage = palette_detail::rgb(134, 144, 121);
    static constexpr Colour White = Colour::white();
    // The warm light ground of the footer bar and the fields.
    static constexpr Colour Paper = palette_detail::rgb(251, 250, 244);
    // A shade darker: pressed buttons, the resting sidebar button.
    static constexpr Colour PaperPressed = palette_detail::rgb(249, 248, 244);
    // A warm red for what went wrong.
    static constexpr Colour Signal = palette_detail::rgb(224, 45, 0);
    // The faint shadow around floating cards.
    static constexpr Colour CardShell = palette_detail::rgb(0, 0, 0, 0.03);

    // Screens: the titles, and the box of the work-session screens' task.
    static constexpr Colour ScreenTitle = palette_detail::rgb(190, 203, 185);
    static constexpr Colour TaskBox = palette_detail::rgb(242, 244, 238);
    // A failure text shown in a title's place.
    static constexpr Colour Warning = Signal;

    // Hint box and its pointer.
    static constexpr Colour HintShell = CardShell;
    static constexpr Colour HintBorder = palette_detail::rgb(0, 0, 0, 0.06);
    static constexpr Colour PointerOutline = palette_detail::rgb(240, 240, 240);

    // Date picker.
    static constexpr Colour PickerShell = CardShell;
    static constexpr Colour PickerBorder = palette_detail::rgb(0, 0, 0, 0.1);

    // Footer bar.
    static constexpr Colour FooterBackground = palette_detail::device(Paper);
    static constexpr Colour FooterTitle = palette_detail::device(Sage);
    static constexpr Colour FooterPressed = palette_detail::device(PaperPressed);
    static constexpr Colour FooterLine = palette_detail::device(palette_detail::rgb(230, 230, 230));

    // Tab strip.
    static constexpr Colour TabTitle = Sage;
    static constexpr Colour TabBackground = palette_detail::rgb(242, 244, 239);
    static constexpr Colour TabBar = White;
    static constexpr Colour TabBarOutline = palette_detail::rgb(228, 233, 218);
    static constexpr Colour TabButton = White;

    // Padded text field: the inner field's background, fully transparent.
    static constexpr Colour FieldBackground = palette_detail::device(Paper).with_alpha(0);

    // Form row.
    static constexpr Colour FormRow = palette_detail::rgb(248, 248, 248);
    static constexpr Colour FormRowAlternate = palette_detail::rgb(252, 252, 252);

    // Rounded button: the pressed colour when none was set.
    static constexpr Colour ButtonPressed = PaperPressed;

    // Rating bar.
    static constexpr Colour RatingBackground = palette_detail::rgb(253, 255, 250);
    static constexpr Colour RatingHover = palette_detail::rgb(218, 229, 203);
    static constexpr Colour RatingSelection = Sage;
    static constexpr Colour RatingDivider = palette_detail::rgb(214, 222, 199);
    static constexpr Colour RatingDividerHover = palette_detail::rgb(191, 202, 168);
    static constexpr Colour RatingDividerSelected = palette_detail::rgb(150, 159, 138);

    // Sidebar button.
    static constexpr Colour SidebarHover = palette_detail::device(palette_detail::rgb(243, 242, 236));
    static constexpr Colour SidebarRest = palette_detail::device(PaperPressed);

    // List.
    static constexpr Colour ListSelected = Sage;
    static constexpr Colour ListAlternate = palette_detail::rgb(247, 251, 237);
    static constexpr Colour ListRow = White;
    static constexpr Colour ListSelectionShape = Signal;
    static constexpr Colour ListSelectionShapeNoneAlternate = palette_detail::rgb(252, 253, 250);
    static constexpr Colour ListSelectionShapeNone = palette_detail::rgb(250, 252, 246);
};

} // namespace qw::app
