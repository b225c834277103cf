/*
 * Runs every platform registration once per process behind std::call_once, however many times
 * registerLibrary is called. The runtime's own library is registered first. The menu and scrolling
 * registrations look up NSView and NSControl by name, so those classes must already be defined
 * when they run.
 */
#include "platform/classes/Registration.h"

#include <mutex>

#include "platform/classes/AttributedStringObjects.h"
#include "platform/classes/ClassRegistrations.h"
#include "platform/dates/LocaleObject.h"
#include "platform/dates/TimeZoneObject.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/Runtime.h"

namespace qw::platform {

void registerLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        runtime::registerLibrary();
        registerViewClasses();
        registerLayerClasses();
        registerControlClasses();
        registerMenuClasses();
        registerScrollingClasses();
        registerWebViewClasses();
        registerAttributedStringClasses();
        registerConstraintClasses();
        registerTimeZoneClass();
        registerLocaleClass();
        registerUrlLoadingClasses();
        registerBundleClass();
        registerFoundationClasses();
    });
}

} // namespace qw::platform
