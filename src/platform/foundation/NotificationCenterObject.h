#pragma once

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "runtime/Object.h"

namespace qw::platform {

// A notification centre as an object of the class NSNotificationCenter. The default
// centre has one object for the life of the process.
class NotificationCenterObject final : public runtime::Object {
public:
    explicit NotificationCenterObject(NotificationCenter& center);
    static runtime::Value default_center();

    NotificationCenter& center;
};

// What addObserverForName:object:queue:usingBlock: answers: the registration of one
// block observer, to be handed back to removeObserver:.
class NotificationObserverObject final : public runtime::Object {
public:
    NotificationObserverObject(NotificationCenter& center, NotificationCenter::ObserverId id);

    NotificationCenter& center;
    const NotificationCenter::ObserverId id;
};

} // namespace qw::platform
