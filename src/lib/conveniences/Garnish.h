#pragma once

#include <string_view>

#include "runtime/Value.h"

namespace qw::runtime {
class Module;
}

namespace qw::conveniences {

using runtime::Dictionary;
using runtime::Value;

// The second convenience library's module: its version and its checked table lookup.
// Its warning log is GarnishLog.
class Garnish {
public:
    static constexpr std::string_view Version = "1.5.0";

    static runtime::Module& moduleObject();

    // The table's value for the key. A key that the table lacks but the deprecated
    // aliases map to a replacement is logged as deprecated and answers the table's value
    // for the replacement (nil when missing too); any other key raises
    // GarnishNotFoundException with the key's inspect text.
    static Value look_in(const Value& key, Dictionary& table, Dictionary* aliases = nullptr);
};

} // namespace qw::conveniences
