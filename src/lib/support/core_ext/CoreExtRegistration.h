#pragma once

#include <string_view>

namespace qw::runtime {
class Runtime;
}

namespace qw::support {

// The version of the time-arithmetic, inflection and core-extension library.
inline constexpr std::string_view kCoreExtVersion = "0.1.4";

// Registers the core extensions by name: the CoreExt module and its VERSION, the number,
// list and text conversions, the object and hash operations, range inclusion, the load directives and the Regexp class;
// method aliasing, class attributes, URL parameters and the CGI class, the subclass
// registry, concerns and callback chains; the loggers.
// Part of the library's registration; needs the runtime's classes.
void registerCoreExtensions(runtime::Runtime& runtime);

} // namespace qw::support
