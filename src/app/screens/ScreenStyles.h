#pragma once

#include <initializer_list>
#include <optional>

#include "platform/graphics/Colour.h"
#include "runtime/Value.h"

namespace qw::layout {
class BaseLayout;
}

namespace qw::app {

// The style blocks several screens share. Each applies its settings to the layout's
// current element through the layout's own style calls, so that a screen's style method
// states only what is its own.

// Where a work session screen's title and the task box below it stand: a failure text
// keeps above the box.
constexpr double sessionTitleTop = 18;
constexpr double sessionTaskTop = 70;

// A colour of 0-255 components as a style value.
runtime::Value rgbValue(double r, double g, double b);
// A face ("Avenir Next", "Avenir Next Medium", …) at a size as a style value; the system
// font where the face is unknown.
runtime::Value faceValue(const char* face, double size);

// Where an element stands in its parent: its top edge below the parent's, its left edge,
// its width and its height, as equal constraints.
struct Place {
    double top;
    double left;
    double width;
    double height;
};
void placeStyle(layout::BaseLayout& layout, Place place);

// A screen's title: the text inserted, read-only, in the title face at `size` and the
// titles' colour, left-aligned or centred.
enum class TitleAlignment { Left, Centred };
void titleStyle(layout::BaseLayout& layout, const char* text, Place place, TitleAlignment alignment = TitleAlignment::Left,
    double size = 24);

// Text to read, not to edit, on a clear ground. A text view's text is inserted before:
// a read-only view takes none.
void readOnlyTextStyle(layout::BaseLayout& layout, const runtime::Value& font, const runtime::Value& colour);

// The footer bar along the screen's bottom edge, 600 by 55, with one button per title, in
// order, each calling on `target`, at `fontSize` points where given; the buttons are drawn.
void footerStyle(layout::BaseLayout& layout, const runtime::Value& target, std::initializer_list<const char*> titles,
    std::optional<int> fontSize = std::nullopt);

} // namespace qw::app
