#pragma once

#include <string_view>

namespace qw::conveniences {

// Operations marked as deprecated as of a library version.
class Deprecated {
public:
    // Compares two version texts by their dot-separated numeric parts ("1.10" is above
    // "1.4.2", "1.4" equals "1.4.0"); a part that is not a number compares as text after
    // the numbers. Negative, zero or positive.
    static int compare_versions(std::string_view a, std::string_view b);

    // What a marked operation does before it runs: once the library's version
    // (Cushion.version) has reached the removal version, raise DeprecatedError
    // "NAME was deprecated and removed in Cushion VERSION"; before that, write
    // "NAME is deprecated -- it will be removed in Cushion VERSION" to the system log,
    // on every call.
    static void check(std::string_view name, std::string_view removal_version);
};

} // namespace qw::conveniences
