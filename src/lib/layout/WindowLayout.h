#pragma once

#include "lib/layout/TreeLayout.h"

namespace qw::layout {

// The tree layout whose root is a window: without a root it makes a titled, closable,
// miniaturizable and resizable window with an empty frame (of the class the layout class
// targets, NSWindow unless it registered another). Children added while the window is
// the current target go into its content view.
class WindowLayout : public TreeLayout {
public:
    explicit WindowLayout(runtime::Class& cls, Value options = Value());
    static runtime::Class& classObject();

    // The root window; the first call builds the layout.
    Value window() { return view(); }
    Value defaultRoot() override;
    // Adds the element to the current target's content view.
    Value addChild(const Value& element);
    // Sends the element removeFromSuperview.
    Value removeChild(const Value& element);
};

} // namespace qw::layout
