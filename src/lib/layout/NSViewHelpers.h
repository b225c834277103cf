#pragma once

#include <functional>

#include "lib/layout/Layout.h"
#include "platform/graphics/Rect.h"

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

    // Frame helpers: each resolves its amount (ViewCalculator, percentages of the
    // superview), changes a copy of the target's frame and assigns it with setFrame:
    // once. `bottom` and `top` name the lower and upper edge on screen in a flipped or
    // unflipped superview alike.
    Value x(const Value& amount);
    Value right(const Value& amount);
    Value centerX(const Value& amount);
    Value y(const Value& amount);
    Value bottom(const Value& amount);
    Value top(const Value& amount);
    Value centerY(const Value& amount);
    Value width(const Value& amount);
    Value height(const Value& amount);
    Value origin(const Value& amount);
    Value center(const Value& amount);
    Value size(const Value& amount);
    Value frame(const Value& amount);
    // True for an unflipped superview, false for a flipped one, nil without a superview.
    Value isFlipped();

    // The target's content-hugging and compression-resistance priorities for one
    // orientation (`horizontal`, `vertical` or the platform's number), the priority
    // passed on as it is.
    Value contentHuggingPriority(const Value& priority, const Value& orientation);
    Value contentCompressionResistancePriority(const Value& priority, const Value& orientation);
    // A relative dictionary gains `flipped`, so its down and up move on screen.
    Value fixFrameValue(const Value& amount);

    // Relative placement: a frame beside or inside a reference (a view or element id),
    // computed without touching the target. The codes place the frame in x (min, mid,
    // max, before, after, reset, or a number) and y (min, mid, max, above, below, reset,
    // or a number).
    Value calculateFrameRelative(const Value& frameValue, Value reference, const Value& xCode, const Value& yCode);
    // from_top_left … from_bottom_right: (reference, frame value), both optional.
    Value fromCorner(const Arguments& args, const char* xCode, const char* yCode);
    // above, below, before, after: (reference, frame value = {}).
    Value beside(const Arguments& args, const char* xCode, const char* yCode);

    // Turns names of resizing behaviour (`fill`, `pin_to_top`, `rigid_width`, …) and
    // integer masks into the target's autoresizing mask, set once after every argument
    // was read; answers the mask. A `rigid_` name toggles its bit. An argument that is
    // neither raises ArgumentError and leaves the mask as it was.
    Value autoresizingMask(const Arguments& args);

private:
    platform::Rect targetFrame();
    void assignFrame(const platform::Rect& frame);
    double resolveAxis(runtime::Symbol dimension, const Value& amount);
    // Resolves a one-axis amount, changes a copy of the frame and assigns it; answers it.
    platform::Rect changeFrame(runtime::Symbol dimension, const Value& amount,
                               const std::function<void(platform::Rect&, double)>& change);
};

} // namespace qw::layout
