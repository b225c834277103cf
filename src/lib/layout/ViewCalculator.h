#pragma once

#include <optional>
#include <utility>

#include "platform/graphics/Rect.h"
#include "runtime/Symbol.h"
#include "runtime/Value.h"

namespace qw::runtime {
class Dictionary;
}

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

    // The steps of the origin grammar. A dictionary gives a base x and y and the offsets
    // added to them once resolved (an absent offset counts as 0): relative rules when
    // `relative` is set, else absolute ones.
    struct PointParts {
        runtime::Value baseX, baseY;
        std::optional<runtime::Value> offsetX, offsetY;
    };
    static runtime::Value calculateFromCenter(const runtime::Value& element, runtime::Symbol dimension,
                                              platform::Size ownSize, const runtime::Value& fullView);
    static runtime::Value calculateFromHashArray(const runtime::Value& element, runtime::Symbol dimension,
                                                 const runtime::Value& amount, platform::Size ownSize,
                                                 const runtime::Value& fullView);
    static PointParts calculateFromHash(const runtime::Value& element, runtime::Symbol dimension,
                                        runtime::Dictionary& hash, platform::Size ownSize);
    static PointParts calculateRelativeFromHash(const runtime::Value& element, runtime::Symbol dimension,
                                                runtime::Dictionary& hash, platform::Size ownSize);
    static PointParts calculateAbsoluteFromHash(const runtime::Value& element, runtime::Symbol dimension,
                                                runtime::Dictionary& hash, platform::Size ownSize);

    // The steps of the size grammar: a list or dictionary's raw width and height, then the
    // `scale` rule (one side from the other by the intrinsic aspect ratio) or each side
    // resolved.
    static runtime::Value calculateSizeFromMultiple(const runtime::Value& element, const runtime::Value& amount,
                                                    const runtime::Value& fullView);
    static std::pair<runtime::Value, runtime::Value> resolveWidthAndHeight(const runtime::Value& element,
                                                                           const runtime::Value& amount);
    static runtime::Value calculateScaledWidthHeight(const runtime::Value& width, const runtime::Value& height,
                                                     const runtime::Value& element, const runtime::Value& fullView);

    // The steps of the frame grammar; the size comes first, and the origin uses it.
    static runtime::Value calculateFrameFromSymbol(const runtime::Value& element, runtime::Symbol amount,
                                                   const runtime::Value& fullView);
    static runtime::Value calculateFrameFromArray(const runtime::Value& element, const runtime::Value& amount,
                                                  const runtime::Value& fullView);
    static runtime::Value calculateFrameFromHash(const runtime::Value& element, const runtime::Value& amount,
                                                 const runtime::Value& fullView);

    // The frame of an element or full view (a view, or anything answering `frame`).
    static platform::Rect frameOf(const runtime::Value& object);
};

} // namespace qw::layout
