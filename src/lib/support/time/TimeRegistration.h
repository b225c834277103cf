#pragma once

namespace qw::runtime {
class Runtime;
}

namespace qw::support {

// Registers the time arithmetic by name: the class CoreExt::Duration (whose instances hand
// what they do not answer to their value), the unit operations of numbers and their
// offsets on times, and the calculations, moves and named formats of Time. Part of the
// library's registration; needs the runtime's classes.
void registerTimeOperations(runtime::Runtime& runtime);

} // namespace qw::support
