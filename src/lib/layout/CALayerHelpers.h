#pragma once

#include "lib/layout/TreeLayout.h"

namespace qw::layout {

// The tree layout of layers, and the layout delegate of layer targets: the root is a
// layer of the class the layout class targets (CALayer unless it registered another) and
// children become sublayers of the current target.
class CALayerHelpers : public TreeLayout {
public:
    explicit CALayerHelpers(runtime::Class& cls, Value options = Value());
    static runtime::Class& classObject();

    // The root layer; the first call builds the layout.
    Value layer() { return view(); }
    Value defaultRoot() override;
    Value addChild(const Value& layer);
    Value removeChild(const Value& layer);
};

} // namespace qw::layout
