#pragma once

namespace qw::layout {

// Registers Trellis::WindowLayout and Trellis::NSWindowHelpers (the layout delegate of
// NSWindow) by name. Part of the library's registration, after the view layouts.
void registerWindowLayouts();

} // namespace qw::layout
