#pragma once

#include <string_view>

namespace qw::conveniences {

// The environment the program was built for: "release" here, "development" in a
// development build.
#ifdef QW_BUILD_ENVIRONMENT
inline constexpr std::string_view kBuildEnvironment = QW_BUILD_ENVIRONMENT;
#else
inline constexpr std::string_view kBuildEnvironment = "release";
#endif

} // namespace qw::conveniences
