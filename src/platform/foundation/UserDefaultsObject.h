#pragma once

#include "platform/foundation/UserDefaults.h"
#include "runtime/Object.h"

namespace qw::platform {

// User defaults as an object of the class NSUserDefaults. The standard defaults have one
// object for the life of the process.
class UserDefaultsObject final : public runtime::Object {
public:
    explicit UserDefaultsObject(UserDefaults& defaults);
    static runtime::Value standard();

    UserDefaults& defaults;
};

} // namespace qw::platform
