#pragma once

#include <memory>

namespace qw::runtime {
class Object;
}

namespace qw::platform {

// Tells the world that `sender` changed: posts the notification from it to the default
// centre and hands the same notification to the delegate when the delegate answers
// `delegateOperation` by name. A sender not owned by a shared_ptr announces nothing.
void announceChange(runtime::Object& sender, const char* notificationName, const char* delegateOperation,
                    const std::shared_ptr<runtime::Object>& delegate);

} // namespace qw::platform
