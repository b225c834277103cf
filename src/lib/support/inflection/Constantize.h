#pragma once

#include <string_view>

#include "runtime/Value.h"

namespace qw::support {

// The constant (class or module) that a "::" path names, walked from the top-level
// namespace; the empty path (or one of "::" only) gives `Object` itself. A name that a
// module reaches only because it is a top-level name is refused. A missing or invalid name
// raises NameError "uninitialized constant A::B" or "wrong constant name x".
runtime::Value constantize(std::string_view camel_cased_word);
// The same, nil when the path (or a head of it) is not defined; other errors pass through.
runtime::Value safe_constantize(std::string_view camel_cased_word);

} // namespace qw::support
