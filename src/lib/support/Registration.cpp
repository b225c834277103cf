/*
 * Registers the runtime's names and then this library's own into the single runtime instance, once
 * per process, in a fixed order.
 */
#include "lib/support/Registration.h"

#include "lib/support/Delegation.h"
#include "lib/support/ModuleIntrospection.h"
#include "lib/support/core_ext/CoreExtRegistration.h"
#include "lib/support/inflection/TextRegistration.h"
#include "lib/support/time/DateRegistration.h"
#include "lib/support/time/TimeRegistration.h"
#include "runtime/Runtime.h"

namespace qw::support {

void registerLibrary()
{
    // The static's initialiser runs only on the first call, so later calls to registerLibrary do
    // nothing. The runtime registers first because the support registrations look up its classes.
    static const bool registered = [] {
        runtime::registerLibrary();
        runtime::Runtime& rt = runtime::Runtime::instance();
        registerCoreExtensions(rt);
        registerTextOperations();
        registerDelegation(rt);
        registerModuleIntrospection(rt);
        registerTimeOperations(rt);
        registerDateOperations(rt);
        return true;
    }();
    (void)registered;
}

} // namespace qw::support
