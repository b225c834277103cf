#pragma once

namespace qw::platform::desktop {

// The style every page starts from, before its own style sheets: what elements are
// (blocks, list items, tables, hidden head elements) and the usual look of headings,
// paragraphs, emphasis, links and lists. Text is Inter at 16 points.
extern const char* const htmlMasterStyleSheet;

} // namespace qw::platform::desktop
