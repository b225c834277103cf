#pragma once

#include <functional>

#include "lib/layout/WindowLayout.h"
#include "platform/graphics/Rect.h"

namespace qw::layout {

// The layout delegate of windows: style calls on a window are offered here first. Its
// frame helpers resolve amounts against the window's screen (percentages, `full` and
// `center` of the whole screen, whose origin a position measured on it gets added), apply
// the frame with setFrame:display: and answer an edge, length, point or frame. Its
// relative placements compute a frame beside or inside a window, a screen or an element
// without applying it.
class NSWindowHelpers : public WindowLayout {
public:
    explicit NSWindowHelpers(runtime::Class& cls, Value options = Value());
    static runtime::Class& classObject();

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
    // Applies the frame, then takes the autosave name when one is given.
    Value frame(const Value& amount, const Value& autosaveName = Value());
    // A relative dictionary gains `flipped` true: up and down move as screen y does.
    Value fixFrameValue(const Value& amount);

    // A frame placed against a reference (a window, a screen or an element id) by the
    // codes of the placement point: x min, mid, max, before, after, reset or a number; y
    // min, mid, max, above, below, reset or a number.
    Value calculateFrameRelative(const Value& frameValue, Value reference, const Value& xCode, const Value& yCode);
    // from_top_left … from_bottom_right: (reference, value), both optional; the reference
    // defaults to the window's screen.
    Value fromCorner(const Arguments& args, const char* xCode, const char* yCode);
    // above, below, before, after: (reference, value = {}).
    Value beside(const Arguments& args, const char* xCode, const char* yCode);

private:
    platform::Rect targetFrame();
    void applyFrame(const platform::Rect& frame);
    Value screenReference();
    Value resolve(runtime::Symbol dimension, const Value& amount);
    // Resolves a one-axis amount (a position gains the screen's origin when measured on
    // it), changes a copy of the frame, applies it and answers the applied frame.
    platform::Rect changeFrame(runtime::Symbol dimension, const Value& amount, bool position,
                               const std::function<void(platform::Rect&, double)>& change);
};

} // namespace qw::layout
