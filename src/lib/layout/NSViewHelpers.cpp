#include "lib/layout/NSViewHelpers.h"

#include "lib/layout/ConstraintsTarget.h"
#include "platform/View.h"
#include "runtime/ArgumentError.h"
#include "runtime/Runtime.h"

namespace qw::layout {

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

Value NSViewHelpers::constraints(const Value& viewOrId, const Value& block)
{
    Value element = viewOrId.truthy() ? viewOrId : target();
    if (element.isSymbol()) {
        Value found = getView(element);
        if (found.isNil())
            throw runtime::ArgumentError("No element with the id " + element.inspect() + " to constrain");
        element = found;
    }
    auto view = element.pointerAs<View>();
    if (!view)
        throw runtime::ArgumentError("Cannot constrain " + element.inspect() + ": not a view");
    element.send(Symbol("setTranslatesAutoresizingMaskIntoConstraints:"), {false});
    auto constraintsTarget = ConstraintsTarget::make(view);
    Value helpers = self();
    Value work = Value::block(
        [constraintsTarget, view, helpers, block](runtime::Args) {
            auto& delegate = helpers.as<NSViewHelpers>();
            if (block.truthy())
                delegate.context(Value(constraintsTarget), block);
            constraintsTarget->apply_all_constraints(helpers, view);
            return Value();
        },
        0);
    deferred(Value(constraintsTarget), work);
    return Value();
}

} // namespace qw::layout
