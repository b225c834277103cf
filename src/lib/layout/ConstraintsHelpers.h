#pragma once

#include "lib/layout/BaseLayout.h"

namespace qw::layout {

class ConstraintsTarget;

// The layout delegate of constraints blocks: while a block runs its
// Trellis::ConstraintsTarget is the current target, and the constraint language
// (`top`, `width`, `top_left`, `above` …, see ConstraintLanguage) answers its style calls.
class ConstraintsHelpers : public BaseLayout {
public:
    explicit ConstraintsHelpers(runtime::Class& cls, Value options = Value());
    static runtime::Class& classObject();

    // The current target, the block's constraints target (TypeError for anything else).
    ConstraintsTarget& constraintTarget();
};

} // namespace qw::layout
