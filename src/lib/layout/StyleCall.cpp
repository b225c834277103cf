/*
 * Sends style calls to the layout's own object as object-model messages. C++ callables are wrapped
 * as zero-argument blocks that run the callable and answer nil.
 */
#include "lib/layout/StyleCall.h"

#include "lib/layout/BaseLayout.h"

namespace qw::layout {

using runtime::Value;

Value StyleCall::call(std::string_view name, std::vector<Value> args, const Value& block)
{
    // Args is built from the vector's data and size, and the vector stays alive for the length of
    // the send.
    return m_layout.self().send(runtime::Symbol(name), runtime::Args(args.data(), args.size()), block);
}

Value StyleCall::with(std::string_view name, std::vector<Value> args, std::function<void()> fn)
{
    return call(name, std::move(args), block(std::move(fn)));
}

// Passes nil as the view or id, which the header gives as the current target.
Value StyleCall::constraints(std::function<void()> fn) { return constraints(Value(), std::move(fn)); }

Value StyleCall::constraints(Value viewOrId, std::function<void()> fn)
{
    return call("constraints", {std::move(viewOrId)}, block(std::move(fn)));
}

Value StyleCall::block(std::function<void()> fn)
{
    return Value::block(
        [fn = std::move(fn)](runtime::Args) {
            fn();
            return Value();
        },
        0);
}

} // namespace qw::layout
