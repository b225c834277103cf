/*
 * Style helpers shared by screen layouts. Each sends style calls through the layout's `s` to the
 * current element. They turn colours and faces into style values, pin an element to a Place
 * through deferred constraints, and style titles, read-only text and a footer of buttons.
 */
#include "app/screens/ScreenStyles.h"

#include "app/controls/Palette.h"
#include "lib/layout/BaseLayout.h"
#include "platform/classes/PlatformValues.h"
#include "platform/graphics/Font.h"

namespace qw::app {

using runtime::Value;

Value rgbValue(double r, double g, double b) { return platform::colourValue(platform::Colour::from_bytes(r, g, b)); }

Value faceValue(const char* face, double size)
{
    return platform::fontValue(platform::Font::named(face, size).value_or(platform::Font::system(size)));
}

void placeStyle(layout::BaseLayout& layout, Place place)
{
    auto& s = layout.s;
    // The block may run later, once the tree exists: it keeps its own copy of the place.
    s.constraints([&s, place] {
        s("top", place.top);
        s("left", place.left);
        s("width", place.width);
        s("height", place.height);
    });
}

void titleStyle(layout::BaseLayout& layout, const char* text, Place place, TitleAlignment alignment, double size)
{
    auto& s = layout.s;
    // The title text is inserted before the read-only setting that follows it.
    s("insertText", text);
    if (alignment == TitleAlignment::Centred)
        s("alignCenter");
    s("editable", false);
    s("font", platform::fontValue(platform::Font::title(size)));
    s("textColor", platform::colourValue(Palette::ScreenTitle));
    placeStyle(layout, place);
}

void readOnlyTextStyle(layout::BaseLayout& layout, const Value& font, const Value& colour)
{
    auto& s = layout.s;
    s("editable", false);
    s("font", font);
    s("textColor", colour);
    s("backgroundColor", platform::colourValue(platform::Colour::clear()));
}

void footerStyle(layout::BaseLayout& layout, const Value& target, std::initializer_list<const char*> titles, std::optional<int> fontSize)
{
    auto& s = layout.s;
    s("width", 600);
    s("height", 55);
    s("bottom", 0);
    s("left", 0);
    for (const char* title : titles) {
        Value button = Value::dictionary({ { Value::symbol("text"), Value(title) }, { Value::symbol("target"), target } });
        // Without fontSize the button dictionary carries only text and target.
        if (fontSize)
            button.asDictionary().set(Value::symbol("fontSize"), Value(*fontSize));
        s("addButton:", button);
    }
    // drawButtons is sent after every addButton:, so all the titles are in place when the buttons
    // are drawn.
    s("drawButtons");
}

} // namespace qw::app
