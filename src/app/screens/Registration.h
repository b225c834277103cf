#pragma once

namespace qw::app {

// Defines the classes of the planning screens and their partials by name (once).
void registerScreens();

} // namespace qw::app
