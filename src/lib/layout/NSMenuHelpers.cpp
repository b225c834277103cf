/*
 * Implements the NSMenu delegate's style setters. Titles go to the current target menu and, inside
 * a submenu block, also to the item holding that menu. State, tag and modifier mask go to that
 * item only. Each setter answers its own argument.
 */
#include "lib/layout/NSMenuHelpers.h"

#include "runtime/Runtime.h"

namespace qw::layout {

using runtime::Symbol;

runtime::Class& NSMenuHelpers::classObject()
{
    static runtime::Class& type = runtime::Runtime::instance().defineClass("Trellis::NSMenuHelpers", &MenuLayout::classObject());
    return type;
}

NSMenuHelpers::NSMenuHelpers(runtime::Class& cls, Value options)
    : MenuLayout(cls, std::move(options))
{
}

void NSMenuHelpers::toItem(const char* setter, const Value& value)
{
    // Outside a submenu block there is no holding item, so the call does nothing.
    if (!menuItem().isNil())
        menuItem().send(Symbol(setter), {value});
}

Value NSMenuHelpers::title(const Value& title)
{
    target().send(Symbol("setTitle:"), {title});
    toItem("setTitle:", title);
    return title;
}

Value NSMenuHelpers::attributedTitle(const Value& title)
{
    // The menu gets plain text: the string of an object that answers `string`, otherwise the
    // value's text form. The item gets the original value.
    Value text = title.isObject() && title.asObject().respondsTo("string") ? title.send(Symbol("string")) : Value(title.toText());
    target().send(Symbol("setTitle:"), {text});
    toItem("setAttributedTitle:", title);
    return title;
}

Value NSMenuHelpers::state(const Value& state)
{
    toItem("setState:", state);
    return state;
}

Value NSMenuHelpers::tag(const Value& tag)
{
    toItem("setTag:", tag);
    return tag;
}

Value NSMenuHelpers::keyEquivalentModifierMask(const Value& mask)
{
    toItem("setKeyEquivalentModifierMask:", mask);
    return mask;
}

} // namespace qw::layout
