#pragma once

#include <string_view>

namespace qw::support {

// The version of the time-arithmetic, inflection and core-extension library.
inline constexpr std::string_view kCoreExtVersion = "0.1.4";

// Registers the library's names in the object model (after the runtime's), once: the
// CoreExt module and its VERSION, the indifferent-access hash class, the text
// conversions of numbers, lists, texts and dictionaries, the range inclusion test that
// also answers for ranges, the load-order directive, which does nothing at run time, and
// the text operations and inflector of TextRegistration.h.
void registerLibrary();

} // namespace qw::support
