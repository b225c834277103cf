/*
 * Registers the runtime's classes and then each group of platform classes. std::call_once runs
 * this once per process, even when several threads call it.
 */
#include "platform/Registration.h"

#include <mutex>

#include "platform/AttributedStringObjects.h"
#include "platform/PlatformClasses.h"
#include "platform/TimeZoneObject.h"
#include "runtime/Runtime.h"

namespace qw::platform {

void registerLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        runtime::registerLibrary();
        registerViewClasses();
        registerControlClasses();
        registerMenuClasses();
        registerScrollingClasses();
        registerWebViewClasses();
        registerAttributedStringClasses();
        registerConstraintClasses();
        registerTimeZoneClass();
    });
}

} // namespace qw::platform
