#pragma once

namespace qw::layout {

// Registers the layout delegates of table views, table columns, layers and gradient
// layers by name. Part of the library's registration, after the view layouts.
void registerTableAndLayerHelpers();

} // namespace qw::layout
