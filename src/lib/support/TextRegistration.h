#pragma once

namespace qw::support {

// Registers the text operations by name on the object model's String class (the inflector
// front ends, character access and text filters, `constantize`) and the ordinals on
// Integer. Part of the library's registration; needs the runtime's classes.
void registerTextOperations();

} // namespace qw::support
