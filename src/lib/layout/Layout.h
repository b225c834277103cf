#pragma once

#include "lib/layout/TreeLayout.h"

namespace qw::layout {

// The tree layout of view trees, and the base of every screen and composite control. Its
// default root is a zero-frame view of the class the layout class targets (NSView unless
// it registered another); children join the current target as its last subview.
//
// Application layouts are C++ subclasses registered under a class of their own (below
// Trellis::Layout), so that their style methods `<id>_style` are found by name.
class Layout : public TreeLayout {
public:
    explicit Layout(runtime::Class& cls, Value options = Value());
    static runtime::Class& classObject();

    Value defaultRoot() override;
    // Sends the current target addSubview: with the element.
    Value addChild(const Value& element);
    // Sends the element removeFromSuperview.
    Value removeChild(const Value& element);
    // A constraints block: inside a context it is a style call of the current target
    // (the view delegate's `constraints`); outside any context it opens one on the root.
    Value constraints(const Value& viewOrId, const Value& block);
};

} // namespace qw::layout
