/*
 * Styles shared by the settings tabs: the site buttons' look, their action and 100 by 26 box, and
 * the tabs' read-only labels.
 */
#include "app/screens/settings/SettingsStyles.h"

#include "app/controls/Palette.h"
#include "app/screens/ScreenStyles.h"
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
    // Falls back to the 14-point system font when the named face cannot be loaded.
    const platform::Font font = platform::Font::named("Avenir Next", 14).value_or(platform::Font::system(14));
    s("setAttributedTitle:",
        platform::attributedStringValue(platform::AttributedString(
            title, { font, platform::Colour::from_bytes(242, 244, 238), platform::TextAlignment::Center })));
    // The button's target is the layout, so the action named later is sent to the layout, not to a
    // controller.
    s("setTarget:", layout.self());
    s("setRoundedCorners:", 0);
    s("bordered", false);
    s("setTitleTopShift:", -1);
    s("setOriginalColor:", platform::colourValue(Palette::Sage));
    s("setHighlightColor:", rgbValue(138, 148, 125));
}

void siteButtonStyle(layout::BaseLayout& layout, const std::string& title, const char* action, double top, double left)
{
    // The look is set first, then the action and the box on the same element.
    siteButtonStyle(layout, title);
    layout.s("action", action);
    placeStyle(layout, { .top = top, .left = left, .width = 100, .height = 26 });
}

void settingsLabelStyle(layout::BaseLayout& layout)
{
    auto& s = layout.s;
    readOnlyTextStyle(layout, faceValue("Avenir Next Medium", 16), platform::colourValue(Palette::Sage));
    s.constraints([&s] {
        s("width", 550);
        s("height", 35);
        s("left", 0);
    });
}

} // namespace qw::app
