#pragma once

#include "lib/support/core_ext/CoreExtRegistration.h"

namespace qw::support {

// Registers the library's names in the object model (after the runtime's), once: the
// CoreExt module and its VERSION, the indifferent-access hash class, the text
// conversions of numbers, lists, texts and dictionaries, the range inclusion test that
// also answers for ranges, the load-order directive, which does nothing at run time, and
// the text operations and inflector of TextRegistration.h, then delegation and module
// introspection, which resolve constants through the inflector.
void registerLibrary();

} // namespace qw::support
