/*
 * Binds constraint layout to the runtime. It defines NSLayoutConstraint with two factory class
 * methods and its attribute accessors, adds constraint and priority operations to NSView, and
 * publishes the attribute, relation, orientation, priority and visual-format option values as
 * global constants. The helpers in the anonymous namespace turn script values into layout enums,
 * views and constraint lists, throwing on anything else, and turn results back into values.
 * registerConstraintClasses needs NSObject and NSView to exist already, and it installs the pass
 * that windows use to solve their constraints.
 */
#include <cmath>

#include "platform/classes/ClassRegistrations.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/LayoutConstraint.h"
#include "platform/views/LayoutEngine.h"
#include "platform/views/View.h"
#include "platform/views/VisualFormat.h"
#include "platform/views/Window.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::platform {

using runtime::Call;
using runtime::Class;
using runtime::Value;

namespace {

// Accepts only an integer that LayoutConstraint::attributeFromNumber maps to an attribute. A
// float, a text or an unknown number throws ArgumentError, with the value's inspect form in the
// message.
LayoutAttribute attributeFrom(const Value& v)
{
    if (v.isInteger())
        if (auto a = LayoutConstraint::attributeFromNumber(v.asInteger()))
            return *a;
    throw runtime::ArgumentError("not a layout attribute: " + v.inspect());
}

// Follows the same rule as attributeFrom. The relation constants defined below are -1, 0 and 1, so
// those are the numbers scripts send here.
LayoutRelation relationFrom(const Value& v)
{
    if (v.isInteger())
        if (auto r = LayoutConstraint::relationFromNumber(v.asInteger()))
            return *r;
    throw runtime::ArgumentError("not a layout relation: " + v.inspect());
}

// Only 0 (horizontal) and 1 (vertical) pass. The integer is cast straight to the enum, so the
// enum's two values must stay 0 and 1 to match the constants below.
LayoutOrientation orientationFrom(const Value& v)
{
    if (v.isInteger() && (v.asInteger() == 0 || v.asInteger() == 1))
        return static_cast<LayoutOrientation>(v.asInteger());
    throw runtime::ArgumentError("not a layout orientation: " + v.inspect());
}

// A view argument that may be nil.
std::shared_ptr<View> itemFrom(const Value& v)
{
    if (v.isNil())
        return nullptr;
    v.as<View>(); // TypeError for anything else
    // The checked reference is dropped, and the answer is the shared pointer that the constraint
    // and view lists hold.
    return v.pointerAs<View>();
}

std::shared_ptr<LayoutConstraint> constraintFrom(const Value& v)
{
    // This is the same check-then-take pattern as itemFrom, without the nil case, so anything that
    // is not a constraint fails before the pointer is taken.
    v.as<LayoutConstraint>();
    return v.pointerAs<LayoutConstraint>();
}

Value itemValue(const std::shared_ptr<View>& v) { return v ? Value(v) : Value(); }

// Whole numbers come back as integers, so scripts see 1000, not 1000.0, while 999.5 stays a float.
// The 9e15 bound keeps the cast inside int64 and inside the range where a double holds integers
// exactly. NaN fails the floor test and infinity fails the bound, so both stay floats.
Value numberValue(double d)
{
    if (d == std::floor(d) && std::fabs(d) < 9e15)
        return Value(static_cast<std::int64_t>(d));
    return Value(d);
}

// Converts the list element by element. A single non-constraint element throws, and no partial
// list is returned.
std::vector<std::shared_ptr<LayoutConstraint>> constraintsFrom(const Value& v)
{
    std::vector<std::shared_ptr<LayoutConstraint>> list;
    const runtime::List& items = v.asList();
    for (std::size_t i = 0; i < items.size(); ++i)
        list.push_back(constraintFrom(items[i]));
    return list;
}

Value listValue(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    Value list = Value::list();
    for (const auto& c : constraints)
        list.asList().push(Value(c));
    return list;
}

// Dictionary keys may be texts or symbols.
std::string keyText(const Value& key) { return key.isSymbol() ? std::string(key.asSymbol().name()) : key.asText(); }

void registerConstraint(Class& cls)
{
    // The arguments come in selector order: item, attribute, relation, item, attribute,
    // multiplier, constant. The first item must not be nil. The second may be nil and is passed on
    // as a null view.
    cls.defineClassMethod("constraintWithItem:attribute:relatedBy:toItem:attribute:multiplier:constant:", [](const Call& c) {
        c.expectArguments(7);
        auto first = itemFrom(c.arg(0));
        if (!first)
            throw runtime::ArgumentError("a layout constraint needs a first item");
        return Value(LayoutConstraint::make(first, attributeFrom(c.arg(1)), relationFrom(c.arg(2)), itemFrom(c.arg(3)),
                                            attributeFrom(c.arg(4)), c.arg(5).asFloat(), c.arg(6).asFloat()));
    });
    // Metrics may be nil. Views may not be nil, because asDictionary is called on it
    // unconditionally. Keys go through keyText, so a text key and a symbol key with the same name
    // address the same entry, and a later duplicate overwrites an earlier one. A nil options value
    // counts as 0.
    cls.defineClassMethod("constraintsWithVisualFormat:options:metrics:views:", [](const Call& c) {
        c.expectArguments(4);
        VisualFormat::Metrics metrics;
        if (!c.arg(2).isNil())
            for (const auto& entry : c.arg(2).asDictionary())
                metrics[keyText(entry.key)] = entry.value.asFloat();
        VisualFormat::Views views;
        for (const auto& entry : c.arg(3).asDictionary())
            views[keyText(entry.key)] = itemFrom(entry.value);
        std::uint64_t options = c.arg(1).isNil() ? 0 : static_cast<std::uint64_t>(c.arg(1).asInteger());
        return listValue(VisualFormat::constraints(c.arg(0).asText(), options, metrics, views));
    });

    // Every accessor below reaches the receiver as a LayoutConstraint through this helper.
    auto self = [](const Call& c) -> LayoutConstraint& { return c.selfAs<LayoutConstraint>(); };
    cls.define("constant", [self](const Call& c) { return numberValue(self(c).constant()); });
    cls.define("setConstant:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).setConstant(c.arg(0).asFloat());
        // Each setter answers its argument, as the ClassRegistrar writers do.
        return c.arg(0);
    });
    cls.define("priority", [self](const Call& c) { return numberValue(self(c).priority()); });
    cls.define("setPriority:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).setPriority(c.arg(0).asFloat());
        return c.arg(0);
    });
    cls.define("identifier", [self](const Call& c) {
        // An empty identifier reads as nil, and setIdentifier: stores nil as empty, so nil and the
        // empty text give the same state.
        return self(c).identifier().empty() ? Value() : Value(self(c).identifier());
    });
    cls.define("setIdentifier:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).setIdentifier(c.arg(0).isNil() ? std::string() : c.arg(0).asText());
        return c.arg(0);
    });
    cls.define("firstItem", [self](const Call& c) { return itemValue(self(c).firstItem()); });
    cls.define("secondItem", [self](const Call& c) { return itemValue(self(c).secondItem()); });
    // Attributes and the relation go out as the same integers the constants below publish, so a
    // script can compare them directly.
    cls.define("firstAttribute", [self](const Call& c) { return Value(static_cast<std::int64_t>(self(c).firstAttribute())); });
    cls.define("secondAttribute", [self](const Call& c) { return Value(static_cast<std::int64_t>(self(c).secondAttribute())); });
    cls.define("relation", [self](const Call& c) { return Value(static_cast<std::int64_t>(self(c).relation())); });
    cls.define("multiplier", [self](const Call& c) { return numberValue(self(c).multiplier()); });
    cls.define("description", [self](const Call& c) { return Value(self(c).description()); });
}

void registerViewConstraints(Class& cls)
{
    auto self = [](const Call& c) -> View& { return c.selfAs<View>(); };
    cls.define("addConstraint:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).addConstraint(constraintFrom(c.arg(0)));
        return Value();
    });
    cls.define("addConstraints:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).addConstraints(constraintsFrom(c.arg(0)));
        return Value();
    });
    cls.define("removeConstraint:", [self](const Call& c) {
        c.expectArguments(1);
        // Unlike removeConstraints:, this passes the constraint's address rather than a shared
        // pointer. A non-constraint argument throws from as<>.
        self(c).removeConstraint(&c.arg(0).as<LayoutConstraint>());
        return Value();
    });
    cls.define("removeConstraints:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).removeConstraints(constraintsFrom(c.arg(0)));
        return Value();
    });
    cls.define("constraints", [self](const Call& c) { return listValue(self(c).constraints()); });
    // Priorities are read as floats. The orientation must be 0 or 1, or orientationFrom throws
    // before the view is touched.
    cls.define("setContentHuggingPriority:forOrientation:", [self](const Call& c) {
        c.expectArguments(2);
        self(c).setContentHuggingPriority(c.arg(0).asFloat(), orientationFrom(c.arg(1)));
        return Value();
    });
    cls.define("contentHuggingPriorityForOrientation:", [self](const Call& c) {
        c.expectArguments(1);
        return numberValue(self(c).contentHuggingPriority(orientationFrom(c.arg(0))));
    });
    cls.define("setContentCompressionResistancePriority:forOrientation:", [self](const Call& c) {
        c.expectArguments(2);
        self(c).setContentCompressionResistancePriority(c.arg(0).asFloat(), orientationFrom(c.arg(1)));
        return Value();
    });
    cls.define("contentCompressionResistancePriorityForOrientation:", [self](const Call& c) {
        c.expectArguments(1);
        return numberValue(self(c).contentCompressionResistancePriority(orientationFrom(c.arg(0))));
    });
    cls.define("baselineOffsetFromBottom", [self](const Call& c) { return numberValue(self(c).baselineOffsetFromBottom()); });
}

// Publishes the enum values as global runtime constants. Attributes and format options are cast to
// int64. Priorities go through numberValue, so whole-number priorities appear as integers.
void defineConstants(runtime::Runtime& rt)
{
    using A = LayoutAttribute;
    const std::pair<const char*, A> attributes[] = {
        {"NSLayoutAttributeNotAnAttribute", A::NotAnAttribute}, {"NSLayoutAttributeLeft", A::Left},
        {"NSLayoutAttributeRight", A::Right},                   {"NSLayoutAttributeTop", A::Top},
        {"NSLayoutAttributeBottom", A::Bottom},                 {"NSLayoutAttributeLeading", A::Leading},
        {"NSLayoutAttributeTrailing", A::Trailing},             {"NSLayoutAttributeWidth", A::Width},
        {"NSLayoutAttributeHeight", A::Height},                 {"NSLayoutAttributeCenterX", A::CenterX},
        {"NSLayoutAttributeCenterY", A::CenterY},               {"NSLayoutAttributeBaseline", A::Baseline},
    };
    for (auto [name, a] : attributes)
        rt.setConstant(name, Value(static_cast<std::int64_t>(a)));
    // The relation numbers are written out rather than cast from the enum, so relationFromNumber
    // must accept exactly these three.
    rt.setConstant("NSLayoutRelationLessThanOrEqual", Value(std::int64_t(-1)));
    rt.setConstant("NSLayoutRelationEqual", Value(std::int64_t(0)));
    rt.setConstant("NSLayoutRelationGreaterThanOrEqual", Value(std::int64_t(1)));
    rt.setConstant("NSLayoutConstraintOrientationHorizontal", Value(std::int64_t(0)));
    rt.setConstant("NSLayoutConstraintOrientationVertical", Value(std::int64_t(1)));
    const std::pair<const char*, double> priorities[] = {
        {"NSLayoutPriorityRequired", LayoutPriority::Required},
        {"NSLayoutPriorityDefaultHigh", LayoutPriority::DefaultHigh},
        {"NSLayoutPriorityDragThatCanResizeWindow", LayoutPriority::DragThatCanResizeWindow},
        {"NSLayoutPriorityWindowSizeStayPut", LayoutPriority::WindowSizeStayPut},
        {"NSLayoutPriorityDragThatCannotResizeWindow", LayoutPriority::DragThatCannotResizeWindow},
        {"NSLayoutPriorityDefaultLow", LayoutPriority::DefaultLow},
        {"NSLayoutPriorityFittingSizeCompression", LayoutPriority::FittingSizeCompression},
    };
    for (auto [name, p] : priorities)
        rt.setConstant(name, numberValue(p));
    const std::pair<const char*, VisualFormat::Options> options[] = {
        {"NSLayoutFormatAlignAllLeft", VisualFormat::AlignAllLeft},
        {"NSLayoutFormatAlignAllRight", VisualFormat::AlignAllRight},
        {"NSLayoutFormatAlignAllTop", VisualFormat::AlignAllTop},
        {"NSLayoutFormatAlignAllBottom", VisualFormat::AlignAllBottom},
        {"NSLayoutFormatAlignAllLeading", VisualFormat::AlignAllLeading},
        {"NSLayoutFormatAlignAllTrailing", VisualFormat::AlignAllTrailing},
        {"NSLayoutFormatAlignAllCenterX", VisualFormat::AlignAllCenterX},
        {"NSLayoutFormatAlignAllCenterY", VisualFormat::AlignAllCenterY},
        {"NSLayoutFormatAlignAllBaseline", VisualFormat::AlignAllBaseline},
    };
    for (auto [name, o] : options)
        rt.setConstant(name, Value(static_cast<std::int64_t>(o)));
}

} // namespace

void registerConstraintClasses()
{
    auto& rt = runtime::Runtime::instance();
    Class& constraint = rt.defineClass("NSLayoutConstraint", &rt.classNamed("NSObject"));
    registerConstraint(constraint);
    registerViewConstraints(rt.classNamed("NSView"));
    defineConstants(rt);
    // Windows solve their views' constraints before each drawing pass.
    Window::setLayoutPass([](Window& window) {
        // A window without a content view skips the pass. Otherwise the window's own layout engine
        // lays out the content view.
        if (window.contentView())
            window.layoutEngine().layout(*window.contentView());
    });
}

} // namespace qw::platform
