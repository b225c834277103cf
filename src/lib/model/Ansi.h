#pragma once

#include <string>

namespace qw::model {

// Terminal colour sequences (select-graphic-rendition) for the debug logger.
class Ansi {
public:
    static constexpr char escape = '\x1b';
    // ESC "[" code "m".
    static std::string color(const std::string& code);
    static std::string reset_color() { return color("0"); }
    static std::string red_color() { return color("31"); }
    static std::string green_color() { return color("32"); }
    static std::string yellow_color() { return color("33"); }
};

} // namespace qw::model
