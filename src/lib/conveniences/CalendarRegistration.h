#pragma once

namespace qw::runtime {
class Runtime;
}

namespace qw::conveniences {

// Registers the calendar queries and `delta` on Time by name, with the class-level
// now, today, tomorrow and yesterday. Part of the library's registration.
void registerCalendarOperations(runtime::Runtime& runtime);

} // namespace qw::conveniences
