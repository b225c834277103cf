/*
 * Makes the tree layout whose root is a window: it registers the class under TreeLayout, builds a
 * default window when no root is given, and adds and removes children through the window's content
 * view.
 */
#include "lib/layout/WindowLayout.h"

#include "platform/classes/PlatformValues.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/Window.h"
#include "runtime/Runtime.h"

namespace qw::layout {

using runtime::Symbol;

runtime::Class& WindowLayout::classObject()
{
    static runtime::Class& type = runtime::Runtime::instance().defineClass("Trellis::WindowLayout", &TreeLayout::classObject());
    return type;
}

WindowLayout::WindowLayout(runtime::Class& cls, Value options)
    : TreeLayout(cls, std::move(options))
{
}

Value WindowLayout::defaultRoot()
{
    // Uses the class registered as the layout's target, so a window subclass registered there is
    // built in place of NSWindow.
    runtime::Class* windowClass = targetsOf(objectClass());
    if (!windowClass)
        windowClass = &platform::platformClass("NSWindow");
    using W = platform::Window;
    const auto style = static_cast<std::int64_t>(W::Titled | W::Closable | W::Miniaturizable | W::Resizable);
    constexpr std::int64_t backingStoreBuffered = 2;
    // Built by sending alloc and the initializer through the runtime with an empty rect, so the
    // window has no size until a frame is set.
    return windowClass->self().send(Symbol("alloc")).send(Symbol("initWithContentRect:styleMask:backing:defer:"),
                                                          {platform::rectValue({0, 0, 0, 0}), Value(style),
                                                           Value(backingStoreBuffered), Value(false)});
}

Value WindowLayout::addChild(const Value& element)
{
    // The current target, not always the root window, must answer contentView for the child to be
    // added.
    return target().send(Symbol("contentView")).send(Symbol("addSubview:"), {element});
}

Value WindowLayout::removeChild(const Value& element) { return element.send(Symbol("removeFromSuperview")); }

} // namespace qw::layout
