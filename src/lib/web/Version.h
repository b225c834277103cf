#pragma once

#include <string_view>

namespace qw::web {

// The web-application framework's version (Hatch::VERSION).
inline constexpr std::string_view kVersion = "0.1.0";

} // namespace qw::web
