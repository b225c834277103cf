/*
 * Holds a fixed table of named system colours and answers lookups into it. Each entry pairs a
 * snake_case name, the name of the colour operation that answers it, and its RGBA components.
 * systemColours hands out the whole table in its fixed order. The two finders each scan it from
 * the start, one by name and one by operation name, and answer a pointer into the static table or
 * nullptr.
 */
#include "lib/conveniences/SystemColourTable.h"

#include <array>

namespace qw::conveniences {

namespace {

// The desktop has no source for these named colours, so they are fixed here, once, with
// the values of a light appearance and the blue control tint. The three control colours
// (system, blue and graphite) follow the tint; the system tint is blue.
constexpr std::array<SystemColour, 50> kSystemColours{{
    {"black", "blackColor", {0, 0, 0, 1}},
    {"blue", "blueColor", {0, 0, 1, 1}},
    {"brown", "brownColor", {0.6, 0.4, 0.2, 1}},
    {"cyan", "cyanColor", {0, 1, 1, 1}},
    {"dark_gray", "darkGrayColor", {0.333333, 0.333333, 0.333333, 1}},
    {"gray", "grayColor", {0.5, 0.5, 0.5, 1}},
    {"green", "greenColor", {0, 1, 0, 1}},
    {"light_gray", "lightGrayColor", {0.666667, 0.666667, 0.666667, 1}},
    {"magenta", "magentaColor", {1, 0, 1, 1}},
    {"orange", "orangeColor", {1, 0.5, 0, 1}},
    {"purple", "purpleColor", {0.5, 0, 0.5, 1}},
    {"red", "redColor", {1, 0, 0, 1}},
    {"yellow", "yellowColor", {1, 1, 0, 1}},
    {"white", "whiteColor", {1, 1, 1, 1}},
    {"clear", "clearColor", {0, 0, 0, 0}},
    {"system_control_color", "systemControlColor", {0, 0.388235, 0.882353, 1}},
    {"blue_control_color", "blueControlColor", {0, 0.388235, 0.882353, 1}},
    {"graphite_control_color", "graphiteControlColor", {0.556863, 0.556863, 0.576471, 1}},
    {"alternate_selected_control_color", "alternateSelectedControlColor", {0, 0.388235, 0.882353, 1}},
    {"alternate_selected_control_text_color", "alternateSelectedControlTextColor", {1, 1, 1, 1}},
    {"control_background_color", "controlBackgroundColor", {1, 1, 1, 1}},
    {"control_color", "controlColor", {1, 1, 1, 1}},
    {"control_highlight_color", "controlHighlightColor", {0.85098, 0.85098, 0.85098, 1}},
    {"control_light_highlight_color", "controlLightHighlightColor", {1, 1, 1, 1}},
    {"control_shadow_color", "controlShadowColor", {0.501961, 0.501961, 0.501961, 1}},
    {"control_dark_shadow_color", "controlDarkShadowColor", {0, 0, 0, 1}},
    {"control_text_color", "controlTextColor", {0, 0, 0, 1}},
    {"disabled_control_text_color", "disabledControlTextColor", {0, 0, 0, 0.25}},
    {"grid_color", "gridColor", {0.901961, 0.901961, 0.901961, 1}},
    {"header_color", "headerColor", {1, 1, 1, 1}},
    {"header_text_color", "headerTextColor", {0, 0, 0, 1}},
    {"highlight_color", "highlightColor", {1, 1, 1, 1}},
    {"keyboard_focus_indicator_color", "keyboardFocusIndicatorColor", {0, 0.403922, 0.956863, 0.5}},
    {"knob_color", "knobColor", {0, 0, 0, 0.5}},
    {"scroll_bar_color", "scrollBarColor", {0.870588, 0.870588, 0.870588, 1}},
    {"secondary_selected_control_color", "secondarySelectedControlColor", {0.862745, 0.862745, 0.862745, 1}},
    {"selected_control_color", "selectedControlColor", {0.701961, 0.843137, 1, 1}},
    {"selected_control_text_color", "selectedControlTextColor", {0, 0, 0, 1}},
    {"selected_menu_item_color", "selectedMenuItemColor", {0, 0.388235, 0.882353, 1}},
    {"selected_menu_item_text_color", "selectedMenuItemTextColor", {1, 1, 1, 1}},
    {"selected_text_background_color", "selectedTextBackgroundColor", {0.701961, 0.843137, 1, 1}},
    {"selected_text_color", "selectedTextColor", {0, 0, 0, 1}},
    {"selected_knob_color", "selectedKnobColor", {0.4, 0.4, 0.4, 1}},
    {"shadow_color", "shadowColor", {0, 0, 0, 1}},
    {"text_background_color", "textBackgroundColor", {1, 1, 1, 1}},
    {"text_color", "textColor", {0, 0, 0, 1}},
    {"window_background_color", "windowBackgroundColor", {0.92549, 0.92549, 0.92549, 1}},
    {"window_frame_color", "windowFrameColor", {0.666667, 0.666667, 0.666667, 1}},
    {"window_frame_text_color", "windowFrameTextColor", {0, 0, 0, 1}},
    {"under_page_background_color", "underPageBackgroundColor", {0.588235, 0.588235, 0.588235, 1}},
}};

} // namespace

// The span views the static array itself, so it stays valid for the life of the program and lists
// the fifty entries in table order.
std::span<const SystemColour> systemColours()
{
    return kSystemColours;
}

// Linear scan with exact, case-sensitive comparison: "light_gray" matches, but "lightGray" or
// "Light_Gray" do not. The pointer returned points into the static table, and the first matching
// entry wins.
const SystemColour* findSystemColour(std::string_view name)
{
    for (const auto& colour : kSystemColours)
        if (colour.name == name)
            return &colour;
    // An empty or unknown name ends here, so callers must check for nullptr before reading the
    // entry.
    return nullptr;
}

// Same scan as findSystemColour but against the operation column, so "darkGrayColor" finds the
// dark_gray entry. Several entries share component values (the blue control colours), so a lookup
// by value would be ambiguous, but one by operation is not.
const SystemColour* findSystemColourByOperation(std::string_view operation)
{
    for (const auto& colour : kSystemColours)
        if (colour.operation == operation)
            return &colour;
    return nullptr;
}

} // namespace qw::conveniences
