/*
 * Posts a change notification with the sender as its object. When a delegate answers the
 * operation, the runtime sends it the same notification as its only argument. The sender must be
 * owned by a shared_ptr so that it can be wrapped as a runtime value.
 */
#include "platform/foundation/Announcement.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationObject.h"
#include "runtime/Runtime.h"

namespace qw::platform {

void announceChange(runtime::Object& sender, const char* notificationName, const char* delegateOperation,
                    const std::shared_ptr<runtime::Object>& delegate)
{
    auto self = sender.weak_from_this().lock();
    if (!self)
        return; // not owned by a shared_ptr: nobody can know it by value
    Notification n{notificationName, runtime::Value(self), runtime::Value()};
    NotificationCenter::default_center().post(n);
    // The delegate hears of the change after the centre has posted it, and only when respondsTo
    // finds the operation; otherwise no send is made.
    if (delegate && delegate->respondsTo(delegateOperation)) {
        const runtime::Value args[] = {notificationValue(n)};
        runtime::Runtime::instance().send(runtime::Value(delegate), delegateOperation, args, runtime::Value());
    }
}

} // namespace qw::platform
