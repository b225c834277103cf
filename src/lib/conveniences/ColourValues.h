#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/Colour.h"
#include "runtime/Symbol.h"
#include "runtime/Value.h"

namespace qw::conveniences {

using platform::Colour;
using runtime::Dictionary;
using runtime::Value;

// Colours from the program's plain colour values. The program's notation is the colour
// list [red, green, blue] or [red, green, blue, opacity]: components from 0 to 255,
// divided by 255.0 and neither rounded nor clamped, the opacity from 0.0 to 1.0 as given.

// A list's colour. The list's own fourth element wins over the opacity argument, which
// wins over full opacity. A list with fewer than three components, or a component that is
// not a number, raises NoMethodError (as the division of a non-number does).
Colour uicolor(std::initializer_list<double> components, std::optional<double> opacity = std::nullopt);
Colour uicolor(const runtime::List& components, const Value& opacity = Value());

// 0xRRGGBB; only the low 24 bits count.
Colour colour_from_integer(int64_t rgb, std::optional<double> opacity = std::nullopt);
// A system colour by name (asked anew each time) or a named colour of the colour table
// (built once and cached opaque); raises GarnishNotFoundException for any other name.
Colour colour_from_name(runtime::Symbol name, std::optional<double> opacity = std::nullopt);
// "#" with three digits (each doubled) or with hexadecimal digits read as an integer (the
// leading digits; none give black). Any other text names an image of the application;
// the application has no named images, so such a text has no colour.
std::optional<Colour> colour_from_text(std::string_view text, std::optional<double> opacity = std::nullopt);
// The colour itself, or with the given opacity.
Colour colour_with_opacity(const Colour& colour, std::optional<double> opacity = std::nullopt);

// The colour of any such value: a list, an integer, a symbol or a text (nothing for a
// text that names no image). The opacity is nil or a number; TypeError for values that
// are none of these kinds.
std::optional<Colour> colour_of(const Value& value, const Value& opacity = Value());

// The platform's class-level colours by operation name ("textColor", "blueControlColor",
// "systemControlColor"), from the fixed table of system colours.
std::optional<Colour> system_colour(std::string_view operation);

// The colour tables as the object model's dictionaries: symbol to 0xRRGGBB, and symbol to
// the symbol of the class-level colour operation. Made once.
Dictionary& css_colors();
Dictionary& nscolors();
// How many named colours have been built and cached so far, and a copy of them in the
// order they were first used.
size_t css_colors_cache_size();
std::vector<std::pair<runtime::Symbol, Colour>> css_colors_cache();

} // namespace qw::conveniences
