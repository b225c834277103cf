/*
 * Implements Trellis::Layout's view-tree operations on top of TreeLayout by sending platform
 * messages. The default root is allocated and initialised with a zero rectangle. Children are
 * attached with addSubview: and detached with removeFromSuperview. constraints either forwards to
 * the current target's delegate or first opens a context on the root.
 */
#include "lib/layout/Layout.h"

#include "platform/classes/PlatformValues.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/Runtime.h"

namespace qw::layout {

using runtime::Symbol;

runtime::Class& Layout::classObject()
{
    static runtime::Class& type = runtime::Runtime::instance().defineClass("Trellis::Layout", &TreeLayout::classObject());
    return type;
}

Layout::Layout(runtime::Class& cls, Value options)
    : TreeLayout(cls, std::move(options))
{
}

Value Layout::defaultRoot()
{
    runtime::Class* viewClass = targetsOf(objectClass());
    if (!viewClass)
        viewClass = &platform::platformClass("NSView");
    Value allocated = viewClass->self().send(Symbol("alloc"));
    // The root starts with origin and size all zero.
    return allocated.send(Symbol("initWithFrame:"), {platform::rectValue({0, 0, 0, 0})});
}

Value Layout::addChild(const Value& element) { return target().send(Symbol("addSubview:"), {element}); }

Value Layout::removeChild(const Value& element) { return element.send(Symbol("removeFromSuperview")); }

Value Layout::constraints(const Value& viewOrId, const Value& block)
{
    // Inside a context, apply sends `constraints` to the current target's delegate together with
    // the block.
    if (hasContext())
        return apply("constraints", {viewOrId}, block);
    Value result;
    Value self = this->self();
    // Outside a context, opens one on the root view and sends constraints again from inside it, so
    // the second call takes the apply branch. The result is captured by reference because
    // context's own return value is discarded.
    context(view(), Value::block(
                        [&](runtime::Args) {
                            result = self.send(Symbol("constraints"), {viewOrId}, block);
                            return Value();
                        },
                        0));
    return result;
}

} // namespace qw::layout
