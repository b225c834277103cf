#include "platform/Box.h"
#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/PlatformClasses.h"
#include "platform/PlatformValues.h"
#include "platform/TextField.h"
#include "platform/TextView.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

namespace qw::platform {

using runtime::Call;
using runtime::Class;
using runtime::Value;

namespace {

template<typename T, typename Get, typename Set>
void property(Class& cls, const std::string& getter, const std::string& setter, Value sample, Get get, Set set)
{
    cls.define(getter, [get](const Call& c) { return Value(get(c.selfAs<T>())); });
    cls.define(setter, [set](const Call& c) {
        c.expectArguments(1);
        set(c.selfAs<T>(), c.arg(0));
        return c.arg(0);
    });
    addRegisteredProperty({cls.name(), getter, setter, std::move(sample)});
}

template<typename T, typename F>
void action(Class& cls, const std::string& name, F fn)
{
    cls.define(name, [fn](const Call& c) { return fn(c.selfAs<T>(), c); });
}

Value objectOrNil(const std::shared_ptr<runtime::Object>& o) { return o ? Value(o) : Value(); }

std::shared_ptr<runtime::Object> objectFrom(const Value& v) { return v.isNil() ? nullptr : v.asObject().shared_from_this(); }

std::string textFrom(const Value& v) { return v.isNil() ? std::string() : v.isSymbol() ? v.asSymbol().name() : v.asText(); }

// The editing actions of a text responder; each takes the sender and ignores it.
template<typename T>
void textResponder(Class& cls)
{
    struct Entry {
        const char* name;
        bool (TextResponding::*fn)();
    };
    for (Entry e : {Entry{"cut:", &TextResponding::cut}, Entry{"copy:", &TextResponding::copy},
                    Entry{"paste:", &TextResponding::paste}, Entry{"undo:", &TextResponding::undo},
                    Entry{"redo:", &TextResponding::redo}, Entry{"selectAll:", &TextResponding::selectAll}}) {
        auto fn = e.fn;
        cls.define(e.name, [fn](const Call& c) {
            c.expectArguments(0, 1);
            (static_cast<TextResponding&>(c.selfAs<T>()).*fn)();
            return Value();
        });
    }
}


void registerControl(Class& cls)
{
    cls.setAllocator([](Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<Control>(c); });
    property<Control>(cls, "target", "setTarget:", Value(), [](Control& x) { return objectOrNil(x.target()); },
                      [](Control& x, const Value& v) { x.setTarget(objectFrom(v)); });
    property<Control>(cls, "action", "setAction:", Value::symbol("enter_action"),
                      [](Control& x) { return x.action().empty() ? Value() : Value::symbol(x.action()); },
                      [](Control& x, const Value& v) { x.setAction(textFrom(v)); });
    property<Control>(cls, "stringValue", "setStringValue:", Value("Save Task"),
                      [](Control& x) { return Value(x.stringValue()); },
                      [](Control& x, const Value& v) { x.setStringValue(textFrom(v)); });
    property<Control>(cls, "font", "setFont:", fontValue(*Font::named("Avenir Next", 19)),
                      [](Control& x) { return fontValue(x.font()); }, [](Control& x, const Value& v) { x.setFont(fontFrom(v)); });
    property<Control>(cls, "alignment", "setAlignment:", Value(std::int64_t(1)),
                      [](Control& x) { return alignmentValue(x.alignment()); },
                      [](Control& x, const Value& v) { x.setAlignment(alignmentFrom(v)); });
    property<Control>(cls, "isEnabled", "setEnabled:", Value(false), [](Control& x) { return Value(x.isEnabled()); },
                      [](Control& x, const Value& v) { x.setEnabled(v.truthy()); });
    action<Control>(cls, "sendAction", [](Control& x, const Call&) { return Value(x.sendAction()); });
}

void registerTextField(Class& cls)
{
    cls.setAllocator([](Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<TextField>(c); });
    property<TextField>(cls, "isEditable", "setEditable:", Value(false), [](TextField& x) { return Value(x.isEditable()); },
                        [](TextField& x, const Value& v) { x.setEditable(v.truthy()); });
    property<TextField>(cls, "isSelectable", "setSelectable:", Value(false), [](TextField& x) { return Value(x.isSelectable()); },
                        [](TextField& x, const Value& v) { x.setSelectable(v.truthy()); });
    property<TextField>(cls, "isBordered", "setBordered:", Value(true), [](TextField& x) { return Value(x.isBordered()); },
                        [](TextField& x, const Value& v) { x.setBordered(v.truthy()); });
    property<TextField>(cls, "isBezeled", "setBezeled:", Value(false), [](TextField& x) { return Value(x.isBezeled()); },
                        [](TextField& x, const Value& v) { x.setBezeled(v.truthy()); });
    property<TextField>(cls, "drawsBackground", "setDrawsBackground:", Value(false),
                        [](TextField& x) { return Value(x.drawsBackground()); },
                        [](TextField& x, const Value& v) { x.setDrawsBackground(v.truthy()); });
    property<TextField>(cls, "backgroundColor", "setBackgroundColor:", colourValue(Colour::from_bytes(251, 250, 244, 0)),
                        [](TextField& x) { return colourValue(x.backgroundColor()); },
                        [](TextField& x, const Value& v) { x.setBackgroundColor(colourFrom(v).value_or(Colour::clear())); });
    property<TextField>(cls, "textColor", "setTextColor:", colourValue(Colour::from_bytes(134, 144, 121)),
                        [](TextField& x) { return colourValue(x.textColor()); },
                        [](TextField& x, const Value& v) { x.setTextColor(colourFrom(v).value_or(Colour::black())); });
    property<TextField>(cls, "placeholderString", "setPlaceholderString:", Value("Task"),
                        [](TextField& x) { return Value(x.placeholderString()); },
                        [](TextField& x, const Value& v) { x.setPlaceholderString(textFrom(v)); });
    property<TextField>(cls, "delegate", "setDelegate:", Value(), [](TextField& x) { return objectOrNil(x.delegate()); },
                        [](TextField& x, const Value& v) { x.setDelegate(objectFrom(v)); });
    property<TextField>(cls, "focusRingType", "setFocusRingType:", Value(std::int64_t(1)),
                        [](TextField& x) { return Value(std::int64_t(x.focusRingType())); },
                        [](TextField& x, const Value& v) { x.setFocusRingType(static_cast<int>(v.asInteger())); });
    textResponder<TextField>(cls);
}

void registerTextView(Class& cls)
{
    cls.setAllocator([](Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<TextView>(c); });
    property<TextView>(cls, "string", "setString:", Value("What You're Doing Today"),
                       [](TextView& x) { return Value(x.string()); }, [](TextView& x, const Value& v) { x.setString(textFrom(v)); });
    action<TextView>(cls, "insertText:", [](TextView& x, const Call& c) {
        c.expectArguments(1, 2);
        x.insertText(textFrom(c.arg(0)));
        return Value();
    });
    action<TextView>(cls, "alignCenter:", [](TextView& x, const Call&) { x.alignCenter(); return Value(); });
    action<TextView>(cls, "alignLeft:", [](TextView& x, const Call&) { x.alignLeft(); return Value(); });
    action<TextView>(cls, "alignRight:", [](TextView& x, const Call&) { x.alignRight(); return Value(); });
    property<TextView>(cls, "alignment", "setAlignment:", Value(std::int64_t(2)),
                       [](TextView& x) { return alignmentValue(x.alignment()); },
                       [](TextView& x, const Value& v) { x.setAlignment(alignmentFrom(v)); });
    property<TextView>(cls, "isEditable", "setEditable:", Value(false), [](TextView& x) { return Value(x.isEditable()); },
                       [](TextView& x, const Value& v) { x.setEditable(v.truthy()); });
    property<TextView>(cls, "isSelectable", "setSelectable:", Value(false), [](TextView& x) { return Value(x.isSelectable()); },
                       [](TextView& x, const Value& v) { x.setSelectable(v.truthy()); });
    property<TextView>(cls, "font", "setFont:", fontValue(Font::title(24)), [](TextView& x) { return fontValue(x.font()); },
                       [](TextView& x, const Value& v) { x.setFont(fontFrom(v)); });
    property<TextView>(cls, "textColor", "setTextColor:", colourValue(Colour::from_bytes(190, 203, 185)),
                       [](TextView& x) { return colourValue(x.textColor()); },
                       [](TextView& x, const Value& v) { x.setTextColor(colourFrom(v).value_or(Colour::black())); });
    property<TextView>(cls, "backgroundColor", "setBackgroundColor:", colourValue(Colour::clear()),
                       [](TextView& x) { return colourValue(x.backgroundColor()); },
                       [](TextView& x, const Value& v) { x.setBackgroundColor(colourFrom(v).value_or(Colour::clear())); });
    property<TextView>(cls, "drawsBackground", "setDrawsBackground:", Value(false),
                       [](TextView& x) { return Value(x.drawsBackground()); },
                       [](TextView& x, const Value& v) { x.setDrawsBackground(v.truthy()); });
    property<TextView>(cls, "delegate", "setDelegate:", Value(), [](TextView& x) { return objectOrNil(x.delegate()); },
                       [](TextView& x, const Value& v) { x.setDelegate(objectFrom(v)); });
    textResponder<TextView>(cls);
}

void registerButton(Class& cls)
{
    cls.setAllocator([](Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<Button>(c); });
    property<Button>(cls, "title", "setTitle:", Value("Get to Work"), [](Button& x) { return Value(x.title()); },
                     [](Button& x, const Value& v) { x.setTitle(textFrom(v)); });
    property<Button>(cls, "isBordered", "setBordered:", Value(false), [](Button& x) { return Value(x.isBordered()); },
                     [](Button& x, const Value& v) { x.setBordered(v.truthy()); });
    property<Button>(cls, "backgroundColor", "setBackgroundColor:", colourValue(Colour::from_bytes(251, 250, 244)),
                     [](Button& x) { return x.backgroundColor() ? colourValue(*x.backgroundColor()) : Value(); },
                     [](Button& x, const Value& v) { x.setBackgroundColor(colourFrom(v)); });
    property<Button>(cls, "isHighlighted", "highlight:", Value(true), [](Button& x) { return Value(x.isHighlighted()); },
                     [](Button& x, const Value& v) { x.setHighlighted(v.truthy()); });
    action<Button>(cls, "performClick:", [](Button& x, const Call&) { x.performClick(); return Value(); });
}

void registerBox(Class& cls)
{
    cls.setAllocator([](Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<Box>(c); });
    property<Box>(cls, "boxType", "setBoxType:", Value(std::int64_t(Box::Custom)), [](Box& x) { return Value(std::int64_t(x.boxType())); },
                  [](Box& x, const Value& v) { x.setBoxType(static_cast<int>(v.asInteger())); });
    property<Box>(cls, "borderType", "setBorderType:", Value(std::int64_t(Box::NoBorder)),
                  [](Box& x) { return Value(std::int64_t(x.borderType())); },
                  [](Box& x, const Value& v) { x.setBorderType(static_cast<int>(v.asInteger())); });
    property<Box>(cls, "title", "setTitle:", Value(""), [](Box& x) { return Value(x.title()); },
                  [](Box& x, const Value& v) { x.setTitle(textFrom(v)); });
    property<Box>(cls, "borderWidth", "setBorderWidth:", Value(0.0), [](Box& x) { return Value(x.borderWidth()); },
                  [](Box& x, const Value& v) { x.setBorderWidth(v.asFloat()); });
    property<Box>(cls, "cornerRadius", "setCornerRadius:", Value(14.0), [](Box& x) { return Value(x.cornerRadius()); },
                  [](Box& x, const Value& v) { x.setCornerRadius(v.asFloat()); });
    property<Box>(cls, "fillColor", "setFillColor:", colourValue(Colour(0, 0, 0, 0.03)), [](Box& x) { return colourValue(x.fillColor()); },
                  [](Box& x, const Value& v) { x.setFillColor(colourFrom(v).value_or(Colour::clear())); });
    property<Box>(cls, "borderColor", "setBorderColor:", colourValue(Colour(0, 0, 0, 0.06)),
                  [](Box& x) { return colourValue(x.borderColor()); },
                  [](Box& x, const Value& v) { x.setBorderColor(colourFrom(v).value_or(Colour::clear())); });
    property<Box>(cls, "contentViewMargins", "setContentViewMargins:", sizeValue({0, 0}),
                  [](Box& x) { return sizeValue(x.contentViewMargins()); },
                  [](Box& x, const Value& v) { x.setContentViewMargins(sizeFrom(v)); });
    property<Box>(cls, "isTransparent", "setTransparent:", Value(true), [](Box& x) { return Value(x.isTransparent()); },
                  [](Box& x, const Value& v) { x.setTransparent(v.truthy()); });
    cls.setConstant("NoBorder", Value(std::int64_t(Box::NoBorder)));
    cls.setConstant("LineBorder", Value(std::int64_t(Box::LineBorder)));
    cls.setConstant("BoxCustom", Value(std::int64_t(Box::Custom)));
}

} // namespace

void registerControlClasses()
{
    auto& rt = runtime::Runtime::instance();
    Class& view = rt.classNamed("NSView");
    Class& control = rt.defineClass("NSControl", &view);
    Class& textField = rt.defineClass("NSTextField", &control);
    Class& text = rt.defineClass("NSText", &view);
    Class& textView = rt.defineClass("NSTextView", &text);
    Class& button = rt.defineClass("NSButton", &control);
    Class& box = rt.defineClass("NSBox", &view);
    registerControl(control);
    registerTextField(textField);
    registerTextView(textView);
    registerButton(button);
    registerBox(box);
    const std::pair<const char*, TextAlignment> alignments[] = {
        {"NSLeftTextAlignment", TextAlignment::Left},           {"NSRightTextAlignment", TextAlignment::Right},
        {"NSCenterTextAlignment", TextAlignment::Center},       {"NSJustifiedTextAlignment", TextAlignment::Justified},
        {"NSNaturalTextAlignment", TextAlignment::Natural},     {"NSTextAlignmentLeft", TextAlignment::Left},
        {"NSTextAlignmentRight", TextAlignment::Right},         {"NSTextAlignmentCenter", TextAlignment::Center},
        {"NSTextAlignmentJustified", TextAlignment::Justified}, {"NSTextAlignmentNatural", TextAlignment::Natural},
    };
    for (auto& [name, a] : alignments)
        rt.setConstant(name, alignmentValue(a));
}

} // namespace qw::platform
