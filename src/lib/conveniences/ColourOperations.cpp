/*
 * Derives new colours from platform::Colour components and turns colours into integers, lists,
 * hexadecimal text and names. to_i feeds hex and css_name, while system_name compares against
 * colours built by system_colour; description tries the system name, then the named-colour name,
 * then hex.
 */
#include "lib/conveniences/ColourOperations.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "lib/conveniences/ColourValues.h"
#include "lib/conveniences/CssColourTable.h"
#include "lib/conveniences/SystemColourTable.h"
#include "runtime/Value.h"

namespace qw::conveniences {

namespace {

int byte(double component)
{
    // Half away from zero: a component of 0.5 gives round(127.5) = 128; 1.2 gives 306, clamped to
    // 255.
    return static_cast<int>(std::clamp(std::round(component * 255), 0.0, 255.0));
}

} // namespace

Colour mix(const Colour& colour, const Colour& other)
{
    return mix_with(colour, other, 0.5);
}

Colour overlay(const Colour& c, const Colour& o)
{
    // The other colour's components are scaled by its opacity and added: 0.2 red under 0.5 red at
    // opacity 0.5 gives 0.2 + 0.25 = 0.45.
    return Colour(std::min(1.0, o.red() * o.alpha() + c.red()), std::min(1.0, o.green() * o.alpha() + c.green()),
                  std::min(1.0, o.blue() * o.alpha() + c.blue()), c.alpha());
}

Colour mix_with(const Colour& c, const Colour& o, double amount)
{
    amount = std::min(1.0, std::max(0.0, amount));
    // Equal opacities take shortcuts: amount 0 or 1 returns a colour unchanged and 0.5 plain
    // averages of components.
    if (c.alpha() == o.alpha()) {
        if (amount == 0)
            return c;
        if (amount == 1)
            return o;
        if (amount == 0.5)
            return Colour((c.red() + o.red()) / 2, (c.green() + o.green()) / 2, (c.blue() + o.blue()) / 2, c.alpha());
    }
    double a = (o.alpha() - c.alpha()) * amount + c.alpha();
    if (a == 0)
        return *system_colour("clearColor");
    // Each side is first blended with the other by its own opacity. Red (1,0,0,1) mixed 0.5 with
    // blue (0,0,1,0.5) gives opacity 0.75, red (0.5 - 1) * 0.5 + 1 = 0.75 and blue 0.5 * 0.5 =
    // 0.25.
    auto channel = [&](double self, double other) {
        double weightedOther = other * o.alpha() + self * (1 - o.alpha());
        double weightedSelf = self * c.alpha() + other * (1 - c.alpha());
        return (weightedOther - weightedSelf) * amount + weightedSelf;
    };
    return Colour(channel(c.red(), o.red()), channel(c.green(), o.green()), channel(c.blue(), o.blue()), a);
}

Colour invert(const Colour& c)
{
    return Colour(1.0 - c.red(), 1.0 - c.green(), 1.0 - c.blue(), c.alpha());
}

std::int64_t to_i(const Colour& c)
{
    // Red in bits 16-23, green 8-15, blue 0-7; white gives 0xFFFFFF.
    return (byte(c.red()) << 16) + (byte(c.green()) << 8) + byte(c.blue());
}

std::array<int, 3> to_a(const Colour& c)
{
    return {byte(c.red()), byte(c.green()), byte(c.blue())};
}

std::string hex(const Colour& c)
{
    return fmt::format("#{:06x}", to_i(c));
}

std::optional<std::string_view> css_name(const Colour& c)
{
    const auto rgb = static_cast<std::uint32_t>(to_i(c));
    for (const auto& named : cssColours())
        if (named.rgb == rgb)
            return named.name;
    return std::nullopt;
}

std::optional<std::string_view> system_name(const Colour& c)
{
    for (const auto& system : systemColours()) {
        Colour value = *system_colour(system.operation);
        // Comparing with the opacity replaced matches on components alone, so a translucent black
        // still answers blackColor.
        if (value == c || value == c.with_alpha(value.alpha()))
            return system.operation;
    }
    return std::nullopt;
}

std::string description(const Colour& c)
{
    std::string opacity = c.alpha() < 1 ? "(" + runtime::Value::formatFloat(c.alpha()) + ")" : "";
    if (auto name = system_name(c))
        return "NSColor." + std::string(*name) + (opacity.empty() ? "" : ".colorWithAlphaComponent" + opacity);
    if (auto name = css_name(c))
        return ":" + std::string(*name) + ".nscolor" + opacity;
    return "'" + hex(c) + "'.nscolor" + opacity;
}

} // namespace qw::conveniences
