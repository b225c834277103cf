#pragma once

#include <optional>

#include "platform/graphics/Rect.h"
#include "runtime/Symbol.h"
#include "runtime/Value.h"

namespace qw::layout {

// Turns a frame amount into the number, point, size or rectangle a frame helper assigns.
// Amounts: numbers, percentage texts ("50%", "50% - 10": of the full view's width or
// height, rounded half away from zero), `full` ("100%"), `auto` (the intrinsic size),
// `center`, `scale`, lists of two or four items, dictionaries of position and size keys,
// nested combinations of these, and blocks (called with the element; their result is
// taken as it is). Points, sizes and rectangles are the platform's lists ([x, y], [w, h],
// [[x, y], [w, h]]) and keep the number types their arithmetic gives.
//
// The full view is the object percentages refer to: the one given, else the element's
// superview (Trellis::NoSuperviewError without one). Dimensions: `width`, `height`,
// `origin`, `center`, `size`, `frame`.
class ViewCalculator {
public:
    static runtime::Value calculate(const runtime::Value& element, runtime::Symbol dimension,
                                    const runtime::Value& amount, const runtime::Value& fullView = runtime::Value());
    // The element's intrinsic content size, 0 for a dimension without one.
    static platform::Size intrinsicSize(const runtime::Value& element);

    // The three grammars (for the dimensions origin and center, size, frame). `ownSize`
    // is what `center`, `right` and `bottom` subtract or halve: by default the element's
    // current frame size.
    static runtime::Value calculateOrigin(const runtime::Value& element, runtime::Symbol dimension,
                                          const runtime::Value& amount, std::optional<platform::Size> ownSize,
                                          const runtime::Value& fullView);
    static runtime::Value calculateSize(const runtime::Value& element, const runtime::Value& amount,
                                        const runtime::Value& fullView);
    static runtime::Value calculateFrame(const runtime::Value& element, const runtime::Value& amount,
                                         const runtime::Value& fullView);

    // The frame of an element or full view (a view, or anything answering `frame`).
    static platform::Rect frameOf(const runtime::Value& object);
};

} // namespace qw::layout
