#pragma once

#include "lib/layout/Layout.h"

namespace qw::layout {

// The layout delegate of views: while a view is the current target, style calls are
// offered here first. It adds and removes children (as Layout does), opens constraints
// blocks, and sets frames from amounts.
class NSViewHelpers : public Layout {
public:
    explicit NSViewHelpers(runtime::Class& cls, Value options = Value());
    static runtime::Class& classObject();

    // Opens a constraints block for a view, an element id or the current target: turns
    // the view's autoresizing translation off at once and queues the block, which runs
    // with a Trellis::ConstraintsTarget as current target once the tree exists, and then
    // installs every constraint it stated.
    Value constraints(const Value& viewOrId, const Value& block);
};

} // namespace qw::layout
