/*
 * Sets a window's frame on screen from amounts and names, and computes frames relative to a
 * window, screen or view. Amounts are resolved against the window's screen, or the main screen.
 * Components measured on that screen (percentages, full, center) are shifted by the screen's
 * origin into the global space, while plain numbers stay global positions. Each setter edits a
 * copy of the frame read from the window and assigns it with setFrame:display:, and :auto is
 * refused before any calculation.
 */
#include "lib/layout/NSWindowHelpers.h"

#include "lib/layout/FrameAmounts.h"
#include "lib/layout/ViewCalculator.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/ArgumentError.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::layout {

using platform::Point;
using platform::Rect;
using platform::Size;
using runtime::Symbol;

runtime::Class& NSWindowHelpers::classObject()
{
    static runtime::Class& type =
        runtime::Runtime::instance().defineClass("Trellis::NSWindowHelpers", &WindowLayout::classObject());
    return type;
}

NSWindowHelpers::NSWindowHelpers(runtime::Class& cls, Value options)
    : WindowLayout(cls, std::move(options))
{
}

namespace {

using frame_amounts::is;
using frame_amounts::kHeight;
using frame_amounts::kWidth;
using frame_amounts::number;

// Whether an amount of one axis is measured on the screen: a percentage, `full` or
// `center`. Plain numbers are global positions.
bool onScreen(const Value& amount)
{
    // Any text containing % counts, wherever the sign stands; other text is not measured on the
    // screen.
    if (amount.isText())
        return amount.asText().find('%') != std::string::npos;
    return is(amount, "full") || is(amount, "center");
}

// The two position components of a point or frame amount given as a list.
std::pair<bool, bool> positionsOnScreen(const Value& amount)
{
    // A frame given as [point, size] is judged by its point, and a two- or four-item list by its
    // first two items. For [["50%", 10], [300, 200]] the answer is (true, false).
    if (is(amount, "center") || is(amount, "full"))
        return {true, true};
    if (!amount.isList())
        return {false, false};
    const auto& items = amount.asList();
    if (items.size() == 2 && items[0].isList())
        return positionsOnScreen(items[0]);
    if (items.size() == 2 || items.size() == 4)
        return {onScreen(items[0]), onScreen(items[1])};
    return {false, false};
}

// A window has no intrinsic size: `auto` has nothing to measure.
void refuseAuto(const Value& amount)
{
    // Looks at the amount, its items and the items of any nested list, two levels deep, so
    // [[:auto, 0], [100, 100]] raises.
    bool found = is(amount, "auto");
    if (amount.isList())
        for (const Value& item : amount.asList())
            found = found || is(item, "auto") || (item.isList() && [&] {
                for (const Value& inner : item.asList())
                    if (is(inner, "auto"))
                        return true;
                return false;
            }());
    if (found)
        throw runtime::ArgumentError("A window has no intrinsic size: :auto cannot size or place it");
}

} // namespace

Rect NSWindowHelpers::targetFrame() { return ViewCalculator::frameOf(target()); }

void NSWindowHelpers::applyFrame(const Rect& frame)
{
    // display: true asks the window to redraw with the new frame.
    target().send(Symbol("setFrame:display:"), {platform::rectValue(frame), Value(true)});
}

Value NSWindowHelpers::screenReference()
{
    // The window's own screen comes first, and the main screen is used only when the window has
    // none; with neither, the setters raise.
    Value screen = target().send(Symbol("screen"));
    if (screen.isNil())
        screen = platform::platformClass("NSScreen").self().send(Symbol("mainScreen"));
    if (screen.isNil())
        throw runtime::ArgumentError("no screen to measure against");
    return screen;
}

Value NSWindowHelpers::fixFrameValue(const Value& amount)
{
    if (!amount.isDictionary() || !amount.asDictionary().get(Value::symbol("relative")).truthy())
        return amount;
    Value fixed = amount.dup();
    // Unlike the view delegate, flipped is always true here, since there is no superview to ask.
    fixed.asDictionary().set(Value::symbol("flipped"), true);
    return fixed;
}

Value NSWindowHelpers::resolve(Symbol dimension, const Value& amount)
{
    // :auto is refused before ViewCalculator sees the amount, and the screen is passed as the
    // reference.
    refuseAuto(amount);
    return ViewCalculator::calculate(target(), dimension, fixFrameValue(amount), screenReference());
}

Rect NSWindowHelpers::changeFrame(Symbol dimension, const Value& amount, bool position,
                                  const std::function<void(Rect&, double)>& change)
{
    // The screen is looked up before the amount is resolved, so a missing screen raises before any
    // calculation.
    Value screen = screenReference();
    double v = number(resolve(dimension, amount), dimension.name().c_str());
    // Only position setters add the screen origin, and only for amounts measured on the screen. If
    // x "50%" resolves to 720 on a screen whose origin x is 1440, origin.x becomes 2160, while x
    // 300 stays 300.
    if (position && onScreen(amount)) {
        Point o = ViewCalculator::frameOf(screen).origin;
        v += dimension == kWidth ? o.x : o.y;
    }
    Rect f = targetFrame();
    change(f, v);
    applyFrame(f);
    return f;
}

Value NSWindowHelpers::x(const Value& amount)
{
    // The answer comes from the assigned copy, without reading the window back.
    return Value(changeFrame(kWidth, amount, true, [](Rect& f, double v) { f.origin.x = v; }).minX());
}

Value NSWindowHelpers::right(const Value& amount)
{
    return Value(changeFrame(kWidth, amount, true, [](Rect& f, double v) { f.origin.x = v - f.size.width; }).maxX());
}

Value NSWindowHelpers::centerX(const Value& amount)
{
    changeFrame(kWidth, amount, true, [](Rect& f, double v) { f.origin.x = v - f.size.width / 2; });
    return Value(targetFrame().midX());
}

Value NSWindowHelpers::y(const Value& amount)
{
    return Value(changeFrame(kHeight, amount, true, [](Rect& f, double v) { f.origin.y = v; }).minY());
}

Value NSWindowHelpers::bottom(const Value& amount)
{
    // No flipped check is made: the lower edge is origin.y, and the answer is minY read back from
    // the window.
    changeFrame(kHeight, amount, true, [](Rect& f, double v) { f.origin.y = v; });
    return Value(targetFrame().minY());
}

Value NSWindowHelpers::top(const Value& amount)
{
    // top 800 with height 300 sets origin.y to 500 and answers maxY 800 of the assigned copy.
    return Value(changeFrame(kHeight, amount, true, [](Rect& f, double v) { f.origin.y = v - f.size.height; }).maxY());
}

Value NSWindowHelpers::centerY(const Value& amount)
{
    changeFrame(kHeight, amount, true, [](Rect& f, double v) { f.origin.y = v - f.size.height / 2; });
    return Value(targetFrame().midY());
}

Value NSWindowHelpers::width(const Value& amount)
{
    // Sizes pass false, so a percentage width is never shifted by the screen origin, and the
    // answer is not made absolute as it is in the view delegate.
    return Value(changeFrame(kWidth, amount, false, [](Rect& f, double v) { f.size.width = v; }).width());
}

Value NSWindowHelpers::height(const Value& amount)
{
    return Value(changeFrame(kHeight, amount, false, [](Rect& f, double v) { f.size.height = v; }).height());
}

namespace {

// Adds the screen's origin to the components of a point that were measured on it.
Point onScreenPoint(Point p, std::pair<bool, bool> measured, Point screenOrigin)
{
    if (measured.first)
        p.x += screenOrigin.x;
    if (measured.second)
        p.y += screenOrigin.y;
    return p;
}

} // namespace

Value NSWindowHelpers::origin(const Value& amount)
{
    Value screen = screenReference();
    // Each component gets the screen origin only if positionsOnScreen marks it, so ["50%", 100]
    // shifts x and leaves y global.
    Point o = onScreenPoint(platform::pointFrom(resolve(Symbol("origin"), amount)), positionsOnScreen(amount),
                            ViewCalculator::frameOf(screen).origin);
    Rect f = targetFrame();
    f.origin = o;
    applyFrame(f);
    return platform::pointValue(targetFrame().origin);
}

Value NSWindowHelpers::center(const Value& amount)
{
    Value screen = screenReference();
    Point c = onScreenPoint(platform::pointFrom(resolve(Symbol("center"), amount)), positionsOnScreen(amount),
                            ViewCalculator::frameOf(screen).origin);
    Rect f = targetFrame();
    // Centre (500, 400) with size 200 by 100 gives origin (400, 350); the answer is the centre
    // itself, screen offset included.
    f.origin = Point{c.x - f.size.width / 2, c.y - f.size.height / 2};
    applyFrame(f);
    return platform::pointValue(c);
}

Value NSWindowHelpers::size(const Value& amount)
{
    // A size alone is never shifted by the screen origin, and the window's origin stays where it
    // was.
    Rect f = targetFrame();
    f.size = platform::sizeFrom(resolve(Symbol("size"), amount));
    applyFrame(f);
    return platform::sizeValue(targetFrame().size);
}

Value NSWindowHelpers::frame(const Value& amount, const Value& autosaveName)
{
    Value screen = screenReference();
    Rect f = platform::rectFrom(resolve(Symbol("frame"), amount));
    // The frame's origin is shifted component by component, just as a point amount is.
    f.origin = onScreenPoint(f.origin, positionsOnScreen(amount), ViewCalculator::frameOf(screen).origin);
    applyFrame(f);
    // The autosave name is set only when one is given, and only after the frame is applied.
    if (autosaveName.truthy())
        target().send(Symbol("setFrameAutosaveName:"), {autosaveName});
    return platform::rectValue(targetFrame());
}

Value NSWindowHelpers::calculateFrameRelative(const Value& frameValue, Value reference, const Value& xCode,
                                             const Value& yCode)
{
    if (reference.isSymbol()) {
        Value found = getView(reference);
        if (found.isNil())
            throw runtime::ArgumentError("No element with the id " + reference.inspect() + " to place against");
        reference = found;
    }
    if (reference.isNil())
        throw runtime::ArgumentError("No window or screen to place " + target().toText() + " against");
    // Unlike the view delegate, the whole rectangle is kept, since its origin may be added below.
    Rect area = ViewCalculator::frameOf(reference);
    Value working = target();
    if (is(xCode, "reset") || is(yCode, "reset")) {
        Size own = targetFrame().size;
        working = platform::platformClass("NSView").self().send(Symbol("alloc")).send(
            Symbol("initWithFrame:"), {platform::rectValue({0, 0, own.width, own.height})});
    }
    Value value = frameValue;
    if (value.isDictionary()) {
        value = value.dup();
        value.asDictionary().set(Value::symbol("relative"), true);
        value.asDictionary().set(Value::symbol("flipped"), true);
    }
    // refuseAuto runs on the prepared copy, after the dictionary keys were added.
    refuseAuto(value);
    Rect f = platform::rectFrom(ViewCalculator::calculate(working, Symbol("frame"), value, reference));
    // A window or a screen places from its own origin in the global space.
    auto& rt = runtime::Runtime::instance();
    const runtime::Class& kind = rt.classOf(reference);
    if (kind.isSubclassOf(platform::platformClass("NSWindow")) || kind.isSubclassOf(platform::platformClass("NSScreen"))) {
        f.origin.x += area.origin.x;
        f.origin.y += area.origin.y;
    }
    // x codes work as in the view delegate, but y has no flipped branch. With area height 600 and
    // frame height 200, mid adds 200, max adds 400, above adds 600 and below subtracts 200.
    double w = f.size.width, h = f.size.height;
    if (is(xCode, "mid"))
        f.origin.x += (area.size.width - w) / 2.0;
    else if (is(xCode, "max"))
        f.origin.x += area.size.width - w;
    else if (is(xCode, "before"))
        f.origin.x -= w;
    else if (is(xCode, "after"))
        f.origin.x += area.size.width;
    else if (xCode.isNumber())
        f.origin.x += xCode.asFloat();
    if (is(yCode, "mid"))
        f.origin.y += (area.size.height - h) / 2.0;
    else if (is(yCode, "max"))
        f.origin.y += area.size.height - h;
    else if (is(yCode, "above"))
        f.origin.y += area.size.height;
    else if (is(yCode, "below"))
        f.origin.y -= h;
    else if (yCode.isNumber())
        f.origin.y += yCode.asFloat();
    return platform::rectValue(f);
}

Value NSWindowHelpers::fromCorner(const Arguments& args, const char* xCode, const char* yCode)
{
    // The argument rules match the view delegate, except that a missing reference becomes the
    // window's screen rather than a parent.
    Value reference = args.size() > 0 ? args[0] : Value();
    Value frameValue = args.size() > 1 ? args[1] : Value();
    if (reference.isDictionary()) {
        frameValue = reference;
        reference = Value();
    }
    if (!frameValue.truthy())
        frameValue = Value::dictionary();
    if (!reference.truthy())
        reference = screenReference();
    return calculateFrameRelative(frameValue, reference, Value::symbol(xCode), Value::symbol(yCode));
}

Value NSWindowHelpers::beside(const Arguments& args, const char* xCode, const char* yCode)
{
    // There is no default reference: a missing one raises in calculateFrameRelative.
    Value reference = args.size() > 0 ? args[0] : Value();
    Value frameValue = args.size() > 1 ? args[1] : Value::dictionary();
    return calculateFrameRelative(frameValue, reference, Value::symbol(xCode), Value::symbol(yCode));
}

} // namespace qw::layout
