/*
 * Sets the site buttons' look on the layout's current element: a centred light title, square
 * unbordered corners, and colours for rest and press, with the layout as the target.
 */
#include "app/screens/settings/SiteButtonStyle.h"

#include "lib/layout/BaseLayout.h"
#include "platform/classes/AttributedStringObjects.h"
#include "platform/classes/PlatformValues.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Colour.h"
#include "platform/graphics/Font.h"

namespace qw::app {

void siteButtonStyle(layout::BaseLayout& layout, const std::string& title)
{
    auto& s = layout.s;
    // Without the named face, the 14-point system font is used.
    const platform::Font font = platform::Font::named("Avenir Next", 14).value_or(platform::Font::system(14));
    s("setAttributedTitle:",
        platform::attributedStringValue(platform::AttributedString(
            title, { font, platform::Colour::from_bytes(242, 244, 238), platform::TextAlignment::Center })));
    s("setTarget:", layout.self());
    s("setRoundedCorners:", 0);
    s("bordered", false);
    s("setTitleTopShift:", -1);
    // The press colour differs from the rest colour by only a few steps per channel (134, 144, 121
    // against 138, 148, 125).
    s("setOriginalColor:", platform::colourValue(platform::Colour::from_bytes(134, 144, 121)));
    s("setHighlightColor:", platform::colourValue(platform::Colour::from_bytes(138, 148, 125)));
}

} // namespace qw::app
