/*
 * Turns frame amounts written in many forms into concrete numbers, points, sizes and frames for an
 * element. calculate dispatches on the dimension: origin and center go to calculateOrigin, size to
 * calculateSize and frame to calculateFrame, while width and height amounts resolve :full, :auto
 * and percentage text or pass through unchanged. Compound forms such as lists and hashes are split
 * into width and height parts that each go back through calculate, so symbols and percentages work
 * inside them. Percentages are measured against fullView or, when that is nil, the element's
 * superview, and are rounded to whole numbers.
 */
#include "lib/layout/ViewCalculator.h"

#include <cmath>

#include "lib/layout/Calculator.h"
#include "lib/layout/LayoutError.h"
#include "platform/classes/PlatformValues.h"
#include "platform/views/View.h"
#include "runtime/ArgumentError.h"
#include "runtime/RangeError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

namespace qw::layout {

using platform::Rect;
using platform::Size;
using runtime::Symbol;
using runtime::Value;

namespace {

const Symbol kWidth("width");
const Symbol kHeight("height");
const Symbol kOrigin("origin");
const Symbol kCenter("center");
const Symbol kSize("size");
const Symbol kFrame("frame");

// Only a symbol with that name matches; text such as "full" does not.
bool isSymbol(const Value& value, const char* name) { return value.isSymbol() && value.asSymbol() == Symbol(name); }

Value superviewOf(const Value& element)
{
    // Platform views answer directly; other objects only when they respond to superview, and
    // otherwise nil, which makes percentage raise NoSuperview.
    if (auto view = element.pointerAs<platform::View>())
        return view->superview() ? Value(view->superview()->sharedFromThis()) : Value();
    if (element.respondsTo(Symbol("superview")))
        return element.send(Symbol("superview"));
    return Value();
}

// Percentages round to the nearest whole number, halves away from zero.
Value rounded(double value)
{
    double r = std::round(value);
    // Non-finite results and magnitudes above 9e18 raise RangeError, keeping the cast to a 64-bit
    // integer in range.
    if (!std::isfinite(r) || std::fabs(r) > 9.0e18)
        throw runtime::RangeError("amount " + Value::formatFloat(value) + " is out of range");
    return Value(static_cast<std::int64_t>(r));
}

Value percentage(const Value& element, Symbol dimension, const std::string& text, const Value& fullView)
{
    Value full = fullView.isNil() ? superviewOf(element) : fullView;
    if (full.isNil())
        raiseLayoutError(LayoutError::NoSuperview, "Cannot calculate " + text + "% of :" + dimension.name()
                                                       + " because view " + element.toText() + " has no superview.");
    auto parsed = Calculator::scan(text);
    // Only width and height have a percentage; any other dimension raises once the text is
    // scanned.
    if (dimension != kWidth && dimension != kHeight)
        throw runtime::RuntimeError("Unknown dimension " + dimension.name());
    Size size = ViewCalculator::frameOf(full).size;
    double extent = dimension == kWidth ? size.width : size.height;
    // The value is extent times factor plus constant: factor 0.5 and constant 10 on a 300-wide
    // view give 160.
    return rounded(extent * parsed->factor().asFloat() + parsed->constant().asFloat());
}

Value resolved(const Value& element, Symbol dimension, const Value& amount, const Value& fullView)
{
    return ViewCalculator::calculate(element, dimension, amount, fullView);
}

// A dictionary key: present whatever its value, set when neither nil nor false.
bool present(const runtime::Dictionary& hash, const char* key) { return hash.contains(Value::symbol(key)); }
Value valueOf(runtime::Dictionary& hash, const char* key) { return hash.get(Value::symbol(key)); }
bool isSet(runtime::Dictionary& hash, const char* key) { return valueOf(hash, key).truthy(); }

const Value& item(const Value& list, std::size_t index, const char* what)
{
    // A list shorter than index plus one raises ArgumentError naming what needed two items.
    if (list.asList().size() <= index)
        throw runtime::ArgumentError(std::string(what) + " needs two items, not " + list.inspect());
    return list.asList()[index];
}

Value sizeList(const Value& width, const Value& height) { return Value::list({width, height}); }

} // namespace

Rect ViewCalculator::frameOf(const Value& object)
{
    if (auto view = object.pointerAs<platform::View>())
        return view->frame();
    // Other objects are sent frame, and the answer is converted with rectFrom.
    return platform::rectFrom(object.send(Symbol("frame")));
}

Size ViewCalculator::intrinsicSize(const Value& element)
{
    Size size = element.pointerAs<platform::View>()
                    ? element.pointerAs<platform::View>()->intrinsicContentSize()
                    : platform::sizeFrom(element.send(Symbol("intrinsicContentSize")));
    // NoIntrinsicMetric becomes 0, so :auto yields 0 on that side and scaling against it raises.
    if (size.width == platform::View::NoIntrinsicMetric)
        size.width = 0;
    if (size.height == platform::View::NoIntrinsicMetric)
        size.height = 0;
    return size;
}

Value ViewCalculator::calculate(const Value& element, Symbol dimension, const Value& amount, const Value& fullView)
{
    // A block amount is called with the element for any dimension, and its result is not resolved
    // further.
    if (amount.isBlock())
        return amount.call({element});
    if (dimension == kOrigin || dimension == kCenter)
        return calculateOrigin(element, dimension, amount, std::nullopt, fullView);
    if (dimension == kSize)
        return calculateSize(element, amount, fullView);
    if (dimension == kFrame)
        return calculateFrame(element, amount, fullView);
    // :full means 100% and so works only for width and height.
    if (isSymbol(amount, "full"))
        return percentage(element, dimension, "100%", fullView);
    if (isSymbol(amount, "auto")) {
        Size intrinsic = intrinsicSize(element);
        if (dimension == kWidth)
            return Value(intrinsic.width);
        if (dimension == kHeight)
            return Value(intrinsic.height);
        throw runtime::RuntimeError("Unknown dimension " + dimension.name());
    }
    if (amount.isText() && amount.asText().find('%') != std::string::npos)
        return percentage(element, dimension, amount.asText(), fullView);
    // Numbers and any other amount pass through unchanged.
    return amount;
}

Value ViewCalculator::calculateOrigin(const Value& element, Symbol dimension, const Value& amount,
                                      std::optional<Size> ownSize, const Value& fullView)
{
    // Frame calculations pass the size they computed; otherwise the element's current size is
    // used.
    Size own = ownSize ? *ownSize : frameOf(element).size;
    if (isSymbol(amount, "center"))
        return calculateFromCenter(element, dimension, own, fullView);
    if (amount.isList() || amount.isDictionary())
        return calculateFromHashArray(element, dimension, amount, own, fullView);
    return amount;
}

Value ViewCalculator::calculateFromCenter(const Value& element, Symbol dimension, Size own, const Value& fullView)
{
    Value halfWidth = percentage(element, kWidth, "50%", fullView);
    Value halfHeight = percentage(element, kHeight, "50%", fullView);
    if (dimension == kCenter)
        return Value::list({halfWidth, halfHeight});
    // With a 300x200 full view and a 100x50 element, the centre is [150, 100] and the origin [100,
    // 75]; the halves are whole numbers because percentages round.
    return Value::list({halfWidth - Value(own.width / 2.0), halfHeight - Value(own.height / 2.0)});
}

Value ViewCalculator::calculateFromHashArray(const Value& element, Symbol dimension, const Value& amount, Size own,
                                             const Value& fullView)
{
    // Each list item is resolved as its axis, so ["50%", 10] gives half the full width and 10.
    if (amount.isList())
        return Value::list({resolved(element, kWidth, item(amount, 0, "A point"), fullView),
                            resolved(element, kHeight, item(amount, 1, "A point"), fullView)});
    PointParts parts = calculateFromHash(element, dimension, amount.asDictionary(), own);
    // The bases are resolved; the offsets are added afterwards as given, and an absent offset
    // counts as 0.
    return Value::list({resolved(element, kWidth, parts.baseX, fullView) + parts.offsetX.value_or(Value(0)),
                        resolved(element, kHeight, parts.baseY, fullView) + parts.offsetY.value_or(Value(0))});
}

ViewCalculator::PointParts ViewCalculator::calculateFromHash(const Value& element, Symbol dimension,
                                                             runtime::Dictionary& hash, Size own)
{
    return isSet(hash, "relative") ? calculateRelativeFromHash(element, dimension, hash, own)
                                   : calculateAbsoluteFromHash(element, dimension, hash, own);
}

ViewCalculator::PointParts ViewCalculator::calculateRelativeFromHash(const Value& element, Symbol dimension,
                                                                     runtime::Dictionary& hash, Size own)
{
    Rect frame = frameOf(element);
    bool centre = dimension == kCenter;
    PointParts parts;
    // Unset bases start from the current origin, shifted by half the size when computing a centre.
    parts.baseX = isSet(hash, "x") ? valueOf(hash, "x") : Value(frame.origin.x + (centre ? own.width / 2.0 : 0.0));
    parts.baseY = isSet(hash, "y") ? valueOf(hash, "y") : Value(frame.origin.y + (centre ? own.height / 2.0 : 0.0));
    parts.offsetX = Value(0);
    parts.offsetY = Value(0);
    if (present(hash, "right"))
        parts.offsetX = valueOf(hash, "right");
    // left is checked after right and up after down, so when both are present the left and up
    // values win.
    if (present(hash, "left"))
        parts.offsetX = -valueOf(hash, "left");
    if (present(hash, "down"))
        parts.offsetY = valueOf(hash, "down");
    if (present(hash, "up"))
        parts.offsetY = -valueOf(hash, "up");
    // flipped negates the vertical offset: down 10 with flipped gives -10.
    if (isSet(hash, "flipped"))
        parts.offsetY = -*parts.offsetY;
    return parts;
}

ViewCalculator::PointParts ViewCalculator::calculateAbsoluteFromHash(const Value& element, Symbol dimension,
                                                                     runtime::Dictionary& hash, Size own)
{
    Rect frame = frameOf(element);
    bool centre = dimension == kCenter;
    PointParts parts;
    // right wins over x and left; its base is offset by the element's width so the right edge
    // lands there: right 300 and width 100 give x 200.
    if (present(hash, "right")) {
        parts.baseX = valueOf(hash, "right");
        parts.offsetX = Value(-own.width);
    } else if (present(hash, "x") || present(hash, "left")) {
        // x wins over left when x is set.
        parts.baseX = isSet(hash, "x") ? valueOf(hash, "x") : valueOf(hash, "left");
    } else {
        parts.baseX = Value(frame.origin.x + (centre ? own.width / 2.0 : 0.0));
    }
    if (present(hash, "bottom")) {
        parts.baseY = valueOf(hash, "bottom");
        parts.offsetY = Value(-own.height);
    } else if (present(hash, "y") || present(hash, "top")) {
        parts.baseY = isSet(hash, "y") ? valueOf(hash, "y") : valueOf(hash, "top");
    } else {
        parts.baseY = Value(frame.origin.y + (centre ? own.height / 2.0 : 0.0));
    }
    return parts;
}

Value ViewCalculator::calculateSize(const Value& element, const Value& amount, const Value& fullView)
{
    // Lists and hashes give separate width and height; :full gives the full view's size, :auto the
    // intrinsic size, and any other symbol raises.
    if (amount.isList() || amount.isDictionary())
        return calculateSizeFromMultiple(element, amount, fullView);
    if (isSymbol(amount, "full"))
        return sizeList(percentage(element, kWidth, "100%", fullView), percentage(element, kHeight, "100%", fullView));
    if (isSymbol(amount, "auto")) {
        Size intrinsic = intrinsicSize(element);
        return sizeList(Value(intrinsic.width), Value(intrinsic.height));
    }
    if (amount.isSymbol())
        throw runtime::RuntimeError("Unrecognized amount symbol " + amount.inspect() + " in Trellis#calculate_size");
    return amount;
}

Value ViewCalculator::calculateSizeFromMultiple(const Value& element, const Value& amount, const Value& fullView)
{
    auto [width, height] = resolveWidthAndHeight(element, amount);
    if (isSymbol(width, "scale") || isSymbol(height, "scale"))
        return calculateScaledWidthHeight(width, height, element, fullView);
    return sizeList(resolved(element, kWidth, width, fullView), resolved(element, kHeight, height, fullView));
}

std::pair<Value, Value> ViewCalculator::resolveWidthAndHeight(const Value& element, const Value& amount)
{
    if (amount.isList())
        return {item(amount, 0, "A size"), item(amount, 1, "A size")};
    runtime::Dictionary& hash = amount.asDictionary();
    Size current = frameOf(element).size;
    // w wins over width and h over height; a side given by neither keeps the element's current
    // size.
    Value width = isSet(hash, "w") ? valueOf(hash, "w") : isSet(hash, "width") ? valueOf(hash, "width") : Value(current.width);
    Value height = isSet(hash, "h")        ? valueOf(hash, "h")
                   : isSet(hash, "height") ? valueOf(hash, "height")
                                           : Value(current.height);
    return {width, height};
}

Value ViewCalculator::calculateScaledWidthHeight(const Value& width, const Value& height, const Value& element,
                                                 const Value& fullView)
{
    bool scaleWidth = isSymbol(width, "scale");
    bool scaleHeight = isSymbol(height, "scale");
    if (scaleWidth && scaleHeight)
        throw runtime::RuntimeError("Either width or height can be :scale, but not both");
    if (!scaleWidth && !scaleHeight)
        return sizeList(resolved(element, kWidth, width, fullView), resolved(element, kHeight, height, fullView));
    // The scaled side keeps the intrinsic aspect ratio.
    Size intrinsic = intrinsicSize(element);
    // The given side is divided by its intrinsic counterpart and multiplied by the other:
    // intrinsic 200x100 with height 50 and width :scale gives width 50 * 200 / 100 = 100.
    double divisor = scaleWidth ? intrinsic.height : intrinsic.width;
    if (divisor == 0)
        throw runtime::RuntimeError(std::string("Cannot scale the ") + (scaleWidth ? "width" : "height") + " of "
                                    + element.toText() + ": it has no intrinsic " + (scaleWidth ? "height" : "width"));
    if (scaleWidth) {
        Value h = resolved(element, kHeight, height, fullView);
        return sizeList(h * Value(intrinsic.width) / Value(intrinsic.height), h);
    }
    Value w = resolved(element, kWidth, width, fullView);
    return sizeList(w, w * Value(intrinsic.height) / Value(intrinsic.width));
}

Value ViewCalculator::calculateFrame(const Value& element, const Value& amount, const Value& fullView)
{
    if (amount.isSymbol())
        return calculateFrameFromSymbol(element, amount.asSymbol(), fullView);
    if (amount.isList())
        return calculateFrameFromArray(element, amount, fullView);
    if (amount.isDictionary())
        return calculateFrameFromHash(element, amount, fullView);
    return amount;
}

Value ViewCalculator::calculateFrameFromSymbol(const Value& element, Symbol amount, const Value& fullView)
{
    Value zero = Value::list({0, 0});
    const Value given(amount);
    // :full and :auto put the origin at [0, 0]; :center keeps the current size and centres the
    // origin in the full view.
    if (amount == Symbol("full") || amount == Symbol("auto"))
        return Value::list({zero, calculateSize(element, given, fullView)});
    if (amount == kCenter) {
        Size current = frameOf(element).size;
        return Value::list({calculateOrigin(element, kOrigin, given, current, fullView),
                            sizeList(Value(current.width), Value(current.height))});
    }
    throw runtime::RuntimeError("Unrecognized amount symbol " + given.inspect() + " in Trellis#calculate_frame");
}

Value ViewCalculator::calculateFrameFromArray(const Value& element, const Value& amount, const Value& fullView)
{
    const auto& items = amount.asList();
    Value originAmount, sizeAmount;
    // Two items are [origin, size]; four are [x, y, width, height]; any other count raises.
    if (items.size() == 2) {
        originAmount = items[0];
        sizeAmount = items[1];
    } else if (items.size() == 4) {
        originAmount = Value::list({items[0], items[1]});
        sizeAmount = Value::list({items[2], items[3]});
    } else {
        throw runtime::RuntimeError("Don't know what to do with frame value " + amount.inspect());
    }
    // Size is computed first because origins placed by right, bottom or center need the element's
    // size.
    Value size = calculateSize(element, sizeAmount, fullView);
    Value origin = calculateOrigin(element, kOrigin, originAmount, platform::sizeFrom(size), fullView);
    return Value::list({origin, size});
}

Value ViewCalculator::calculateFrameFromHash(const Value& element, const Value& amount, const Value& fullView)
{
    runtime::Dictionary& hash = amount.asDictionary();
    // Without a size key, the whole hash is read for w, h, width and height.
    Value size = calculateSize(element, isSet(hash, "size") ? valueOf(hash, "size") : amount, fullView);
    Size own = platform::sizeFrom(size);
    // A center key counts even with a nil value; the computed centre is shifted back by half the
    // size to give the origin.
    if (present(hash, "center")) {
        Value centre = calculateOrigin(element, kCenter, valueOf(hash, "center"), own, fullView);
        return Value::list({Value::list({item(centre, 0, "A point") - Value(own.width / 2.0),
                                         item(centre, 1, "A point") - Value(own.height / 2.0)}),
                            size});
    }
    // Without an origin key, the whole hash describes the origin with its x, y, left, right, top
    // and bottom keys.
    Value origin = calculateOrigin(element, kOrigin, isSet(hash, "origin") ? valueOf(hash, "origin") : amount, own, fullView);
    return Value::list({origin, size});
}

} // namespace qw::layout
