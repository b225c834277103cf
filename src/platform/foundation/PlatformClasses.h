#pragma once

#include <string_view>

namespace qw::runtime {
class Class;
}

namespace qw::platform {

// The object-model class a platform object is made with, by its registered name
// ("NSView"). The platform's registration (called at start-up, before any platform
// object is made) defines them; a name not registered raises NameError.
runtime::Class& platformClass(std::string_view name);

} // namespace qw::platform
