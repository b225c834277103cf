#pragma once

#include <string>

#include "runtime/Value.h"

namespace qw::platform {

// What a notification centre delivers: a name, the object that posted it (nil for
// none) and a user-info payload (nil for none).
struct Notification {
    std::string name;
    runtime::Value object;
    runtime::Value user_info;
};

} // namespace qw::platform
