#pragma once

namespace qw::support {

// Registers the text operations by name on the object model's String class (the inflector
// front ends, character access and text filters, `constantize`), the ordinals on Integer,
// and the inflector's operations as functions of the module CoreExt::Inflector. Part of
// the library's registration; needs the runtime's classes.
void registerTextOperations();

} // namespace qw::support
