#pragma once

namespace qw::layout {

// Registers Trellis::MenuLayout and Trellis::NSMenuHelpers (the layout delegate of NSMenu,
// with the standard menus) by name. Part of the library's registration.
void registerMenuLayouts();

} // namespace qw::layout
