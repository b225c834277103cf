/*
 * Exposes the control views to the scripting runtime. It defines NSControl, NSTextField, NSText,
 * NSTextView, NSButton and NSBox under NSView, then binds each class's properties and actions to
 * the C++ methods through a ClassRegistrar. Getters turn C++ values into runtime Values, and
 * setters convert them back, falling back to a fixed colour where a value is not one. Text fields
 * and text views also get the shared editing actions, and the runtime gets named text alignment
 * constants.
 */
#include "platform/Box.h"
#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/ClassRegistrar.h"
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

// The editing actions of a text responder; each takes the sender and ignores it.
template<typename T>
void textResponder(Class& cls)
{
    // One row of the editing table: the runtime selector and the TextResponding member it calls.
    struct Entry {
        const char* name;
        bool (TextResponding::*fn)();
    };
    for (Entry e : {Entry{"cut:", &TextResponding::cut}, Entry{"copy:", &TextResponding::copy},
                    Entry{"paste:", &TextResponding::paste}, Entry{"undo:", &TextResponding::undo},
                    Entry{"redo:", &TextResponding::redo}, Entry{"selectAll:", &TextResponding::selectAll}}) {
        // The member pointer is copied out and captured by value, so the lambda keeps it after the
        // loop's copy of the row is gone.
        auto fn = e.fn;
        cls.define(e.name, [fn](const Call& c) {
            // Zero or one argument, so the action can be sent with or without a sender.
            c.expectArguments(0, 1);
            (static_cast<TextResponding&>(c.selfAs<T>()).*fn)();
            return Value();
        });
    }
}

void registerControl(Class& cls)
{
    ClassRegistrar<Control> reg(cls);
    reg.allocator();
    reg.property("target", "setTarget:", Value(), [](Control& x) { return objectValue(x.target()); },
                 [](Control& x, const Value& v) { x.setTarget(objectFrom(v)); });
    // An empty action reads back as nil and any other as a symbol; the setter stores the text of
    // whatever value it gets.
    reg.property("action", "setAction:", Value::symbol("enter_action"),
                 [](Control& x) { return x.action().empty() ? Value() : Value::symbol(x.action()); },
                 [](Control& x, const Value& v) { x.setAction(textFrom(v)); });
    reg.property("stringValue", "setStringValue:", Value("Save Task"),
                 [](Control& x) { return Value(x.stringValue()); },
                 [](Control& x, const Value& v) { x.setStringValue(textFrom(v)); });
    reg.property("font", "setFont:", fontValue(*Font::named("Avenir Next", 19)),
                 [](Control& x) { return fontValue(x.font()); }, [](Control& x, const Value& v) { x.setFont(fontFrom(v)); });
    reg.property("alignment", "setAlignment:", Value(std::int64_t(1)),
                 [](Control& x) { return alignmentValue(x.alignment()); },
                 [](Control& x, const Value& v) { x.setAlignment(alignmentFrom(v)); });
    // Boolean setters here go by truthiness, so any truthy value enables the control.
    reg.property("isEnabled", "setEnabled:", Value(false), [](Control& x) { return Value(x.isEnabled()); },
                 [](Control& x, const Value& v) { x.setEnabled(v.truthy()); });
    // Hands sendAction's boolean result back to the caller.
    reg.action("sendAction", [](Control& x, const Call&) { return Value(x.sendAction()); });
}

// Text field properties come on top of the NSControl ones that NSTextField inherits.
void registerTextField(Class& cls)
{
    ClassRegistrar<TextField> reg(cls);
    reg.allocator();
    reg.property("isEditable", "setEditable:", Value(false), [](TextField& x) { return Value(x.isEditable()); },
                 [](TextField& x, const Value& v) { x.setEditable(v.truthy()); });
    reg.property("isSelectable", "setSelectable:", Value(false), [](TextField& x) { return Value(x.isSelectable()); },
                 [](TextField& x, const Value& v) { x.setSelectable(v.truthy()); });
    reg.property("isBordered", "setBordered:", Value(true), [](TextField& x) { return Value(x.isBordered()); },
                 [](TextField& x, const Value& v) { x.setBordered(v.truthy()); });
    reg.property("isBezeled", "setBezeled:", Value(false), [](TextField& x) { return Value(x.isBezeled()); },
                 [](TextField& x, const Value& v) { x.setBezeled(v.truthy()); });
    reg.property("drawsBackground", "setDrawsBackground:", Value(false),
                 [](TextField& x) { return Value(x.drawsBackground()); },
                 [](TextField& x, const Value& v) { x.setDrawsBackground(v.truthy()); });
    // A value that is not a colour clears the background, while the text colour below falls back
    // to black instead.
    reg.property("backgroundColor", "setBackgroundColor:", colourValue(Colour::from_bytes(251, 250, 244, 0)),
                 [](TextField& x) { return colourValue(x.backgroundColor()); },
                 [](TextField& x, const Value& v) { x.setBackgroundColor(colourFrom(v).value_or(Colour::clear())); });
    reg.property("textColor", "setTextColor:", colourValue(Colour::from_bytes(134, 144, 121)),
                 [](TextField& x) { return colourValue(x.textColor()); },
                 [](TextField& x, const Value& v) { x.setTextColor(colourFrom(v).value_or(Colour::black())); });
    reg.property("placeholderString", "setPlaceholderString:", Value("Task"),
                 [](TextField& x) { return Value(x.placeholderString()); },
                 [](TextField& x, const Value& v) { x.setPlaceholderString(textFrom(v)); });
    reg.property("delegate", "setDelegate:", Value(), [](TextField& x) { return objectValue(x.delegate()); },
                 [](TextField& x, const Value& v) { x.setDelegate(objectFrom(v)); });
    // The focus ring type travels as a plain integer and is cast to int on the way in.
    reg.property("focusRingType", "setFocusRingType:", Value(std::int64_t(1)),
                 [](TextField& x) { return Value(std::int64_t(x.focusRingType())); },
                 [](TextField& x, const Value& v) { x.setFocusRingType(static_cast<int>(v.asInteger())); });
    // Adds cut:, copy:, paste:, undo:, redo: and selectAll: to text fields; text views get the
    // same set below.
    textResponder<TextField>(cls);
}

void registerTextView(Class& cls)
{
    ClassRegistrar<TextView> reg(cls);
    reg.allocator();
    reg.property("string", "setString:", Value("What You're Doing Today"),
                 [](TextView& x) { return Value(x.string()); }, [](TextView& x, const Value& v) { x.setString(textFrom(v)); });
    // One or two arguments are accepted, but only the first is inserted, as text.
    reg.action("insertText:", [](TextView& x, const Call& c) {
        c.expectArguments(1, 2);
        x.insertText(textFrom(c.arg(0)));
        return Value();
    });
    // The three alignment actions take a sender like the editing actions do and ignore it.
    reg.action("alignCenter:", [](TextView& x, const Call&) { x.alignCenter(); return Value(); });
    reg.action("alignLeft:", [](TextView& x, const Call&) { x.alignLeft(); return Value(); });
    reg.action("alignRight:", [](TextView& x, const Call&) { x.alignRight(); return Value(); });
    // Uses the same alignment conversion as the NSControl property, so the named alignment
    // constants work for both.
    reg.property("alignment", "setAlignment:", Value(std::int64_t(2)),
                 [](TextView& x) { return alignmentValue(x.alignment()); },
                 [](TextView& x, const Value& v) { x.setAlignment(alignmentFrom(v)); });
    reg.property("isEditable", "setEditable:", Value(false), [](TextView& x) { return Value(x.isEditable()); },
                 [](TextView& x, const Value& v) { x.setEditable(v.truthy()); });
    reg.property("isSelectable", "setSelectable:", Value(false), [](TextView& x) { return Value(x.isSelectable()); },
                 [](TextView& x, const Value& v) { x.setSelectable(v.truthy()); });
    reg.property("font", "setFont:", fontValue(Font::title(24)), [](TextView& x) { return fontValue(x.font()); },
                 [](TextView& x, const Value& v) { x.setFont(fontFrom(v)); });
    reg.property("textColor", "setTextColor:", colourValue(Colour::from_bytes(190, 203, 185)),
                 [](TextView& x) { return colourValue(x.textColor()); },
                 [](TextView& x, const Value& v) { x.setTextColor(colourFrom(v).value_or(Colour::black())); });
    reg.property("backgroundColor", "setBackgroundColor:", colourValue(Colour::clear()),
                 [](TextView& x) { return colourValue(x.backgroundColor()); },
                 [](TextView& x, const Value& v) { x.setBackgroundColor(colourFrom(v).value_or(Colour::clear())); });
    reg.property("drawsBackground", "setDrawsBackground:", Value(false),
                 [](TextView& x) { return Value(x.drawsBackground()); },
                 [](TextView& x, const Value& v) { x.setDrawsBackground(v.truthy()); });
    reg.property("delegate", "setDelegate:", Value(), [](TextView& x) { return objectValue(x.delegate()); },
                 [](TextView& x, const Value& v) { x.setDelegate(objectFrom(v)); });
    textResponder<TextView>(cls);
}

void registerButton(Class& cls)
{
    ClassRegistrar<Button> reg(cls);
    reg.allocator();
    reg.property("title", "setTitle:", Value("Get to Work"), [](Button& x) { return Value(x.title()); },
                 [](Button& x, const Value& v) { x.setTitle(textFrom(v)); });
    reg.property("isBordered", "setBordered:", Value(false), [](Button& x) { return Value(x.isBordered()); },
                 [](Button& x, const Value& v) { x.setBordered(v.truthy()); });
    // Nil reads back when no background is set. Setting a value that is not a colour passes an
    // empty optional, which removes the fill.
    reg.property("backgroundColor", "setBackgroundColor:", colourValue(Colour::from_bytes(251, 250, 244)),
                 [](Button& x) { return x.backgroundColor() ? colourValue(*x.backgroundColor()) : Value(); },
                 [](Button& x, const Value& v) { x.setBackgroundColor(colourFrom(v)); });
    // The setter selector is highlight:, not setHighlighted:.
    reg.property("isHighlighted", "highlight:", Value(true), [](Button& x) { return Value(x.isHighlighted()); },
                 [](Button& x, const Value& v) { x.setHighlighted(v.truthy()); });
    reg.action("performClick:", [](Button& x, const Call&) { x.performClick(); return Value(); });
}

void registerBox(Class& cls)
{
    ClassRegistrar<Box> reg(cls);
    reg.allocator();
    // Box and border types travel as plain integers and are cast to int when set.
    reg.property("boxType", "setBoxType:", Value(std::int64_t(Box::Custom)), [](Box& x) { return Value(std::int64_t(x.boxType())); },
                 [](Box& x, const Value& v) { x.setBoxType(static_cast<int>(v.asInteger())); });
    reg.property("borderType", "setBorderType:", Value(std::int64_t(Box::NoBorder)),
                 [](Box& x) { return Value(std::int64_t(x.borderType())); },
                 [](Box& x, const Value& v) { x.setBorderType(static_cast<int>(v.asInteger())); });
    reg.property("title", "setTitle:", Value(""), [](Box& x) { return Value(x.title()); },
                 [](Box& x, const Value& v) { x.setTitle(textFrom(v)); });
    reg.property("borderWidth", "setBorderWidth:", Value(0.0), [](Box& x) { return Value(x.borderWidth()); },
                 [](Box& x, const Value& v) { x.setBorderWidth(v.asFloat()); });
    reg.property("cornerRadius", "setCornerRadius:", Value(14.0), [](Box& x) { return Value(x.cornerRadius()); },
                 [](Box& x, const Value& v) { x.setCornerRadius(v.asFloat()); });
    reg.property("fillColor", "setFillColor:", colourValue(Colour(0, 0, 0, 0.03)), [](Box& x) { return colourValue(x.fillColor()); },
                 [](Box& x, const Value& v) { x.setFillColor(colourFrom(v).value_or(Colour::clear())); });
    reg.property("borderColor", "setBorderColor:", colourValue(Colour(0, 0, 0, 0.06)),
                 [](Box& x) { return colourValue(x.borderColor()); },
                 [](Box& x, const Value& v) { x.setBorderColor(colourFrom(v).value_or(Colour::clear())); });
    reg.property("contentViewMargins", "setContentViewMargins:", sizeValue({0, 0}),
                 [](Box& x) { return sizeValue(x.contentViewMargins()); },
                 [](Box& x, const Value& v) { x.setContentViewMargins(sizeFrom(v)); });
    reg.property("isTransparent", "setTransparent:", Value(true), [](Box& x) { return Value(x.isTransparent()); },
                 [](Box& x, const Value& v) { x.setTransparent(v.truthy()); });
    // These constants let scripts name border and box types instead of writing their integers.
    cls.setConstant("NoBorder", Value(std::int64_t(Box::NoBorder)));
    cls.setConstant("LineBorder", Value(std::int64_t(Box::LineBorder)));
    cls.setConstant("BoxCustom", Value(std::int64_t(Box::Custom)));
}

} // namespace

void registerControlClasses()
{
    auto& rt = runtime::Runtime::instance();
    Class& view = rt.classNamed("NSView");
    // NSView is looked up, not defined here, so it has to be registered before this runs. Every
    // class is defined before any members are bound.
    Class& control = rt.defineClass("NSControl", &view);
    // NSTextField and NSButton sit under NSControl and share its bindings; NSTextView sits under
    // NSText, and NSBox directly under NSView.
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
    // Both the older and the newer spelling of each alignment are given, ten names for five
    // alignments, set as global runtime constants.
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
