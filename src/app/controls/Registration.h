#pragma once

namespace qw::app {

// Defines the program's drawn controls by their QW names below their platform classes,
// so that layouts make and style them by name. Called once at start, after the layout
// library's registration; later calls do nothing.
void registerControls();

} // namespace qw::app
