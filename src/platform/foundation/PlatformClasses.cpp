/*
 * Looks a platform class up by name in the runtime's single registry.
 */
#include "platform/foundation/PlatformClasses.h"

#include "runtime/Class.h"
#include "runtime/Runtime.h"

namespace qw::platform {

runtime::Class& platformClass(std::string_view name) { return runtime::Runtime::instance().classNamed(name); }

} // namespace qw::platform
