#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qw::conveniences {

// A named colour as 0xRRGGBB.
struct CssColour {
    std::string_view name;
    uint32_t rgb;
};

// The named-colour table, in its fixed order: the fourteen common colours first, then
// every other name alphabetically.
std::span<const CssColour> cssColours();

std::optional<uint32_t> cssColourValue(std::string_view name);

} // namespace qw::conveniences
