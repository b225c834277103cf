#pragma once

namespace qw::platform {

// The platform's registration with the object model: runs the runtime's first, then
// defines the platform classes and their operations, once.
void registerLibrary();

} // namespace qw::platform
