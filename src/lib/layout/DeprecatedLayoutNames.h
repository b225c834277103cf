#pragma once

namespace qw::layout {

// Defines the layout delegates' old names (Trellis::NSWindowLayout and the others ending
// in Layout), each a class below its new name that registers no targets and logs which
// name to use whenever a class is derived from it. After the delegates themselves.
void registerDeprecatedLayoutNames();

} // namespace qw::layout
