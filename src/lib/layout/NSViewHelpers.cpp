/*
 * Sets the current target view's frame, autoresizing mask, constraints and layout priorities from
 * the amounts and names a layout block passes in. One-axis setters resolve their amount through
 * ViewCalculator, edit a copy of the frame read from the target, and write it back with a single
 * setFrame:. Relative dictionaries first gain the superview's orientation from fixFrameValue, and
 * the edge setters read that orientation again to pick the edge. The relative-placement helpers
 * only compute a frame from a reference view and assign nothing.
 */
#include "lib/layout/NSViewHelpers.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "lib/layout/Constraint.h"
#include "lib/layout/ConstraintsTarget.h"
#include "lib/layout/FrameAmounts.h"
#include "lib/layout/ViewCalculator.h"
#include "lib/layout/ViewTree.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/View.h"
#include "runtime/ArgumentError.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::layout {

using platform::Rect;
using platform::Size;
using platform::View;
using runtime::Symbol;

runtime::Class& NSViewHelpers::classObject()
{
    static runtime::Class& type = runtime::Runtime::instance().defineClass("Trellis::NSViewHelpers", &Layout::classObject());
    return type;
}

NSViewHelpers::NSViewHelpers(runtime::Class& cls, Value options)
    : Layout(cls, std::move(options))
{
}

// Folds the arguments left to right into one mask, so their order matters: integers and Or entries
// set bits, and Xor entries flip them. For (:fill, :rigid_width), fill sets WidthSizable and
// HeightSizable, then rigid_width clears WidthSizable, leaving HeightSizable alone.
Value NSViewHelpers::autoresizingMask(const Arguments& args)
{
    enum class Op { Or, Xor };
    using M = View::Autoresizing;
    struct Entry {
        Op op;
        std::int64_t bits;
    };
    // pin_to_center and pin_to_middle both map to all four margin bits, so the view's size stays
    // fixed and only its margins are free.
    static const std::map<std::string, Entry, std::less<>> names = {
        {"flexible_left", {Op::Or, M::MinXMargin}},
        {"flexible_width", {Op::Or, M::WidthSizable}},
        {"flexible_right", {Op::Or, M::MaxXMargin}},
        {"flexible_top", {Op::Or, M::MaxYMargin}},
        {"flexible_height", {Op::Or, M::HeightSizable}},
        {"flexible_bottom", {Op::Or, M::MinYMargin}},
        {"rigid_left", {Op::Xor, M::MinXMargin}},
        {"rigid_width", {Op::Xor, M::WidthSizable}},
        {"rigid_right", {Op::Xor, M::MaxXMargin}},
        {"rigid_top", {Op::Xor, M::MaxYMargin}},
        {"rigid_height", {Op::Xor, M::HeightSizable}},
        {"rigid_bottom", {Op::Xor, M::MinYMargin}},
        {"fill", {Op::Or, M::WidthSizable | M::HeightSizable}},
        {"fill_top", {Op::Or, M::WidthSizable | M::MinYMargin}},
        {"fill_bottom", {Op::Or, M::WidthSizable | M::MaxYMargin}},
        {"fill_left", {Op::Or, M::HeightSizable | M::MaxXMargin}},
        {"fill_right", {Op::Or, M::HeightSizable | M::MinXMargin}},
        {"pin_to_top_left", {Op::Or, M::MaxXMargin | M::MinYMargin}},
        {"pin_to_top", {Op::Or, M::MinXMargin | M::MaxXMargin | M::MinYMargin}},
        {"pin_to_top_right", {Op::Or, M::MinXMargin | M::MinYMargin}},
        {"pin_to_left", {Op::Or, M::MaxYMargin | M::MinYMargin | M::MaxXMargin}},
        {"pin_to_center", {Op::Or, M::MaxYMargin | M::MinYMargin | M::MinXMargin | M::MaxXMargin}},
        {"pin_to_middle", {Op::Or, M::MaxYMargin | M::MinYMargin | M::MinXMargin | M::MaxXMargin}},
        {"pin_to_right", {Op::Or, M::MaxYMargin | M::MinYMargin | M::MinXMargin}},
        {"pin_to_bottom_left", {Op::Or, M::MaxXMargin | M::MaxYMargin}},
        {"pin_to_bottom", {Op::Or, M::MinXMargin | M::MaxXMargin | M::MaxYMargin}},
        {"pin_to_bottom_right", {Op::Or, M::MinXMargin | M::MaxYMargin}},
    };
    std::int64_t mask = 0;
    for (const Value& arg : args) {
        if (arg.isInteger()) {
            mask |= arg.asInteger();
            continue;
        }
        auto found = arg.isSymbol() ? names.find(arg.asSymbol().name()) : names.end();
        if (found == names.end())
            throw runtime::ArgumentError("Unknown autoresizing name " + arg.inspect() +
                                         ": give a name such as :fill or :pin_to_top, or an integer mask");
        mask = found->second.op == Op::Or ? (mask | found->second.bits) : (mask ^ found->second.bits);
    }
    target().send(Symbol("setAutoresizingMask:"), {Value(mask)});
    return Value(mask);
}

Value NSViewHelpers::constraints(const Value& viewOrId, const Value& block)
{
    Value element = viewOrId.truthy() ? viewOrId : target();
    // An element id is resolved through getView before the view check, so an unknown id and a
    // value that is not a view raise different errors.
    if (element.isSymbol()) {
        Value found = getView(element);
        if (found.isNil())
            throw runtime::ArgumentError("No element with the id " + element.inspect() + " to constrain");
        element = found;
    }
    auto view = element.pointerAs<View>();
    if (!view)
        throw runtime::ArgumentError("Cannot constrain " + element.inspect() + ": not a view");
    // This is done at once rather than in the deferred block, so translation is already off before
    // any queued constraint is installed.
    element.send(Symbol("setTranslatesAutoresizingMaskIntoConstraints:"), {false});
    auto constraintsTarget = ConstraintsTarget::make(view);
    Value helpers = self();
    // The block reaches the delegate through its captured Value when it runs. It runs the user's
    // block with the ConstraintsTarget as target first, then apply_all_constraints, so every
    // constraint the block stated is installed in the same run.
    Value work = Value::block(
        [constraintsTarget, view, helpers, block](runtime::Args) {
            auto& delegate = helpers.as<NSViewHelpers>();
            if (block.truthy())
                delegate.context(Value(constraintsTarget), block);
            constraintsTarget->apply_all_constraints(helpers, view);
            return Value();
        },
        0);
    // The block is queued under the ConstraintsTarget, and the call answers nil at once, before
    // any constraint exists.
    deferred(Value(constraintsTarget), work);
    return Value();
}

namespace {

using frame_amounts::is;
using frame_amounts::kHeight;
using frame_amounts::kWidth;
using frame_amounts::number;

// The platform's rectangle functions, which read a rectangle with a negative size as the
// same rectangle with a positive one.
double minX(const Rect& r) { return std::min(r.origin.x, r.origin.x + r.size.width); }
double maxX(const Rect& r) { return std::max(r.origin.x, r.origin.x + r.size.width); }
double minY(const Rect& r) { return std::min(r.origin.y, r.origin.y + r.size.height); }
double maxY(const Rect& r) { return std::max(r.origin.y, r.origin.y + r.size.height); }
// For origin.x 10 and width -4, minX is 6, maxX is 10 and midX is 8.
double midX(const Rect& r) { return (minX(r) + maxX(r)) / 2.0; }
double midY(const Rect& r) { return (minY(r) + maxY(r)) / 2.0; }

} // namespace

Rect NSViewHelpers::targetFrame() { return ViewCalculator::frameOf(target()); }

void NSViewHelpers::assignFrame(const Rect& frame) { target().send(Symbol("setFrame:"), {platform::rectValue(frame)}); }

Value NSViewHelpers::isFlipped()
{
    Value superview = parentOf(target());
    if (superview.isNil())
        return Value();
    // Answers the inverse of the superview's own isFlipped, so true marks a superview whose y
    // grows upward; with no parent the answer is nil.
    return Value(!superview.send(Symbol("isFlipped")).truthy());
}

// Only a dictionary whose :relative is truthy is changed. The copy leaves the caller's dictionary
// as it was, and its :flipped is nil when the target has no superview.
Value NSViewHelpers::fixFrameValue(const Value& amount)
{
    if (!amount.isDictionary() || !amount.asDictionary().get(Value::symbol("relative")).truthy())
        return amount;
    Value fixed = amount.dup();
    fixed.asDictionary().set(Value::symbol("flipped"), isFlipped());
    return fixed;
}

double NSViewHelpers::resolveAxis(Symbol dimension, const Value& amount)
{
    return number(ViewCalculator::calculate(target(), dimension, fixFrameValue(amount)), dimension.name().c_str());
}

Rect NSViewHelpers::changeFrame(Symbol dimension, const Value& amount, const std::function<void(Rect&, double)>& change)
{
    // The amount is resolved before the frame is read, and the answer is the assigned copy rather
    // than the frame read back afterwards.
    double v = resolveAxis(dimension, amount);
    Rect f = targetFrame();
    change(f, v);
    assignFrame(f);
    return f;
}

Value NSViewHelpers::x(const Value& amount)
{
    // The answer is minX of the assigned copy: for x 50 with width -20, origin.x becomes 50 but
    // the answer is 30.
    return Value(minX(changeFrame(kWidth, amount, [](Rect& f, double v) { f.origin.x = v; })));
}

Value NSViewHelpers::right(const Value& amount)
{
    // The origin moves so that the far edge lands on the amount: right 200 with width 80 puts
    // origin.x at 120.
    return Value(maxX(changeFrame(kWidth, amount, [](Rect& f, double v) { f.origin.x = v - f.size.width; })));
}

Value NSViewHelpers::centerX(const Value& amount)
{
    // Unlike x and right, the answer here is read back from the target after the frame is set.
    changeFrame(kWidth, amount, [](Rect& f, double v) { f.origin.x = v - f.size.width / 2; });
    return Value(midX(targetFrame()));
}

Value NSViewHelpers::y(const Value& amount)
{
    return Value(minY(changeFrame(kHeight, amount, [](Rect& f, double v) { f.origin.y = v; })));
}

Value NSViewHelpers::bottom(const Value& amount)
{
    // Orientation is read before the change. When isFlipped answers true, the lower screen edge is
    // origin.y; otherwise it is origin.y plus height. So in a flipped superview, bottom 300 with
    // height 50 sets origin.y to 250.
    bool up = isFlipped().isTrue();
    changeFrame(kHeight, amount, [up](Rect& f, double v) { f.origin.y = up ? v : v - f.size.height; });
    Rect now = targetFrame();
    return Value(isFlipped().isTrue() ? minY(now) : maxY(now));
}

Value NSViewHelpers::top(const Value& amount)
{
    bool up = isFlipped().isTrue();
    // This mirrors bottom. When isFlipped answers true, the upper screen edge is the far edge, so
    // top 400 with height 100 sets origin.y to 300 and answers maxY 400; otherwise origin.y is the
    // amount itself.
    Rect assigned = changeFrame(kHeight, amount, [up](Rect& f, double v) { f.origin.y = up ? v - f.size.height : v; });
    return Value(isFlipped().isTrue() ? maxY(assigned) : minY(assigned));
}

Value NSViewHelpers::centerY(const Value& amount)
{
    changeFrame(kHeight, amount, [](Rect& f, double v) { f.origin.y = v - f.size.height / 2; });
    return Value(midY(targetFrame()));
}

Value NSViewHelpers::width(const Value& amount)
{
    // Size setters answer the absolute value, so a width set to -30 is reported as 30.
    return Value(std::fabs(changeFrame(kWidth, amount, [](Rect& f, double v) { f.size.width = v; }).size.width));
}

Value NSViewHelpers::height(const Value& amount)
{
    return Value(std::fabs(changeFrame(kHeight, amount, [](Rect& f, double v) { f.size.height = v; }).size.height));
}

Value NSViewHelpers::origin(const Value& amount)
{
    Value v = ViewCalculator::calculate(target(), Symbol("origin"), fixFrameValue(amount));
    Rect f = targetFrame();
    f.origin = platform::pointFrom(v);
    assignFrame(f);
    return platform::pointValue(targetFrame().origin);
}

Value NSViewHelpers::center(const Value& amount)
{
    Value v = ViewCalculator::calculate(target(), Symbol("center"), fixFrameValue(amount));
    Rect f = targetFrame();
    platform::Point c = platform::pointFrom(v);
    // The centre becomes an origin by subtracting half the current size: centre (100, 100) with
    // size 40 by 20 gives origin (80, 90). The answer is the calculated centre, not one read back
    // from the view.
    f.origin = platform::Point {c.x - f.size.width / 2, c.y - f.size.height / 2};
    assignFrame(f);
    return v;
}

Value NSViewHelpers::size(const Value& amount)
{
    Value v = ViewCalculator::calculate(target(), Symbol("size"), fixFrameValue(amount));
    Rect f = targetFrame();
    f.size = platform::sizeFrom(v);
    assignFrame(f);
    return platform::sizeValue(targetFrame().size);
}

Value NSViewHelpers::frame(const Value& amount)
{
    Value v = ViewCalculator::calculate(target(), Symbol("frame"), fixFrameValue(amount));
    assignFrame(platform::rectFrom(v));
    return platform::rectValue(targetFrame());
}

Value NSViewHelpers::calculateFrameRelative(const Value& frameValue, Value reference, const Value& xCode,
                                           const Value& yCode)
{
    if (reference.isSymbol()) {
        Value found = getView(reference);
        if (found.isNil())
            throw runtime::ArgumentError("No element with the id " + reference.inspect() + " to place against");
        reference = found;
    }
    if (reference.isNil())
        throw runtime::ArgumentError("No view to place " + target().toText() + " against");
    Value t = target();
    Size area = ViewCalculator::frameOf(reference).size;
    Value superview = parentOf(t);
    // o is the reference's point (0, 0) expressed in the coordinates of the target's superview,
    // the space in which the target's frame is given.
    platform::Point o = platform::pointFrom(
        reference.send(Symbol("convertPoint:toView:"), {platform::pointValue({0, 0}), superview}));
    Value working = t;
    // With a reset code, the calculation runs on a new NSView of the target's size at (0, 0) in
    // place of the target.
    if (is(xCode, "reset") || is(yCode, "reset")) {
        Size own = targetFrame().size;
        working = platform::platformClass("NSView").self().send(Symbol("alloc")).send(
            Symbol("initWithFrame:"), {platform::rectValue({0, 0, own.width, own.height})});
    }
    Value flipped = isFlipped();
    Value value = frameValue;
    // A dictionary is copied before :relative and :flipped are set, so the caller's dictionary
    // stays as given; other frame values pass through unchanged.
    if (value.isDictionary()) {
        value = value.dup();
        value.asDictionary().set(Value::symbol("relative"), true);
        value.asDictionary().set(Value::symbol("flipped"), flipped);
    }
    Rect f = platform::rectFrom(ViewCalculator::calculate(working, Symbol("frame"), value, reference));
    f.origin.x += o.x;
    f.origin.y += o.y;
    double w = f.size.width, h = f.size.height;
    // With area width 200 and frame width 50, mid adds 75, max adds 150, before subtracts 50 and
    // after adds 200. min, reset and any other symbol add nothing.
    if (is(xCode, "mid"))
        f.origin.x += (area.width - w) / 2.0;
    else if (is(xCode, "max"))
        f.origin.x += area.width - w;
    else if (is(xCode, "before"))
        f.origin.x -= w;
    else if (is(xCode, "after"))
        f.origin.x += area.width;
    else if (xCode.isNumber())
        f.origin.x += xCode.asFloat();
    bool up = flipped.isTrue();
    // min and max name the lower and upper screen edges of the area in either orientation. In a
    // flipped superview with area height 300 and frame height 40, min adds 260 and max adds 0;
    // when isFlipped answers true, the two swap.
    if (is(yCode, "min"))
        f.origin.y += up ? 0 : area.height - h;
    else if (is(yCode, "mid"))
        f.origin.y += (area.height - h) / 2.0;
    else if (is(yCode, "max"))
        f.origin.y += up ? area.height - h : 0;
    else if (is(yCode, "above"))
        f.origin.y += up ? area.height : -(area.height + h);
    else if (is(yCode, "below"))
        f.origin.y += up ? -h : 0;
    else if (yCode.isNumber())
        f.origin.y += yCode.asFloat();
    return platform::rectValue(f);
}

Value NSViewHelpers::fromCorner(const Arguments& args, const char* xCode, const char* yCode)
{
    // A dictionary given as the only argument is the frame value. A falsy frame value becomes an
    // empty dictionary, and a falsy reference becomes the target's parent, so a corner call with
    // no arguments places against the superview.
    Value reference = args.size() > 0 ? args[0] : Value();
    Value frameValue = args.size() > 1 ? args[1] : Value();
    if (reference.isDictionary()) {
        frameValue = reference;
        reference = Value();
    }
    if (!frameValue.truthy())
        frameValue = Value::dictionary();
    if (!reference.truthy())
        reference = parentOf(target());
    return calculateFrameRelative(frameValue, reference, Value::symbol(xCode), Value::symbol(yCode));
}

Value NSViewHelpers::beside(const Arguments& args, const char* xCode, const char* yCode)
{
    // Unlike fromCorner, there is no default reference: a missing one reaches
    // calculateFrameRelative as nil and raises there.
    Value reference = args.size() > 0 ? args[0] : Value();
    Value frameValue = args.size() > 1 ? args[1] : Value::dictionary();
    return calculateFrameRelative(frameValue, reference, Value::symbol(xCode), Value::symbol(yCode));
}

Value NSViewHelpers::contentHuggingPriority(const Value& priority, const Value& orientation)
{
    target().send("setContentHuggingPriority:forOrientation:", {Value(priority.asFloat()), Constraint::orientationLookup(orientation)});
    return Value();
}

Value NSViewHelpers::contentCompressionResistancePriority(const Value& priority, const Value& orientation)
{
    target().send("setContentCompressionResistancePriority:forOrientation:",
                  {Value(priority.asFloat()), Constraint::orientationLookup(orientation)});
    return Value();
}

} // namespace qw::layout
