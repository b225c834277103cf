#pragma once

#include <string>

namespace qw::layout {
class BaseLayout;
}

namespace qw::app {

// The small square-cornered olive buttons of the Distractions tab and the add-site box,
// applied to the layout's current element, whose target becomes the layout itself.
void siteButtonStyle(layout::BaseLayout& layout, const std::string& title);
// The same, calling `action` on the layout, 100 by 26 at its top and left edge.
void siteButtonStyle(layout::BaseLayout& layout, const std::string& title, const char* action, double top, double left);

// The tabs' labels: read-only green text, 550 by 35 at the tab's left edge; the label's own
// style gives its text and its top.
void settingsLabelStyle(layout::BaseLayout& layout);

} // namespace qw::app
