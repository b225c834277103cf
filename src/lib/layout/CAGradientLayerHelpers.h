#pragma once

#include "lib/layout/CALayerHelpers.h"

namespace qw::layout {

// The layout delegate of gradient layers: `colors` takes platform colours (made into the
// layer's CGColor values) and values already of that kind.
class CAGradientLayerHelpers : public CALayerHelpers {
public:
    explicit CAGradientLayerHelpers(runtime::Class& cls, Value options = Value());
    static runtime::Class& classObject();

    // Replaces each NSColor by its CGColor, passes every other entry through, sets the
    // list on the target and answers it.
    Value colors(const Value& list);
};

} // namespace qw::layout
