#pragma once

namespace qw::layout {

// The layout library's registration with the object model: the Trellis module and its
// functions, the layout classes with their operations by name, the delegate registry's
// entries, the constraint builder, and the element metadata of every object. Runs the
// registrations it builds on first, and its own body once.
void registerLibrary();

} // namespace qw::layout
