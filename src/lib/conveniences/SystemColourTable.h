#pragma once

#include <span>
#include <string_view>

namespace qw::conveniences {

// RGBA components from 0.0 to 1.0.
struct SystemColourComponents {
    double red, green, blue, alpha;
};

// A named system colour: its name, the name of the class-level colour operation that
// answers it (dark_gray -> darkGrayColor, text_color -> textColor) and its value.
struct SystemColour {
    std::string_view name;
    std::string_view operation;
    SystemColourComponents components;
};

// The fifty system colours in their fixed order.
std::span<const SystemColour> systemColours();

const SystemColour* findSystemColour(std::string_view name);
const SystemColour* findSystemColourByOperation(std::string_view operation);

} // namespace qw::conveniences
