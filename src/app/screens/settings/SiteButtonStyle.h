#pragma once

#include <string>

namespace qw::layout {
class BaseLayout;
}

namespace qw::app {

// The small square-cornered olive buttons of the Distractions tab and the add-site box,
// applied to the layout's current element, whose target becomes the layout itself.
void siteButtonStyle(layout::BaseLayout& layout, const std::string& title);

} // namespace qw::app
