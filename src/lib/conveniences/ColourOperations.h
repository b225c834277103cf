#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Colour.h"

// Mixing, overlaying and inverting colours, their integer, list and hexadecimal forms,
// and the reverse lookups of their names. The integer, list and hexadecimal forms take
// each component times 255, rounded half away from zero and clamped to 0-255, so a
// component outside 0-1 never spills into its neighbour.
namespace qw::conveniences {

using platform::Colour;

// The even mix of two colours (mix_with at 0.5).
Colour mix(const Colour& colour, const Colour& other);
// The other colour laid over this one by its opacity; each component capped at 1, the
// opacity this colour's.
Colour overlay(const Colour& colour, const Colour& other);
// The mix at an amount from 0 (this colour) to 1 (the other), clamped to that range; the
// components are weighted by the opacities, which mix linearly. Two colours of equal
// opacity at amount 0 or 1 give one of them unchanged; an opacity of 0 gives the clear
// colour.
Colour mix_with(const Colour& colour, const Colour& other, double amount);
// 1 minus each component, the opacity kept.
Colour invert(const Colour& colour);

std::int64_t to_i(const Colour& colour);
std::array<int, 3> to_a(const Colour& colour);
// "#" and six lower-case hexadecimal digits.
std::string hex(const Colour& colour);
// The first name of the named-colour table with the colour's integer form (cyan before
// aqua), whatever the opacity.
std::optional<std::string_view> css_name(const Colour& colour);
// The class-level colour operation ("blackColor", "textColor") of the first system colour
// equal to this colour, or to it with the system colour's opacity.
std::optional<std::string_view> system_name(const Colour& colour);
// A text that would rebuild the colour: "NSColor.blackColor",
// "NSColor.blackColor.colorWithAlphaComponent(0.5)", ":aliceblue.nscolor(0.25)" or
// "'#010203'.nscolor".
std::string description(const Colour& colour);

} // namespace qw::conveniences
