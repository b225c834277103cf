/*
 * Defines the layout error classes lazily under the Trellis module and raises them by enum value.
 */
#include "lib/layout/LayoutError.h"

#include "runtime/Exception.h"
#include "runtime/Runtime.h"

namespace qw::layout {

const char* const kNoContextMessage = "No top level view specified (missing outer 'create' method?)";

namespace {

// Indexed by LayoutError's underlying value, so this order must match the enum's order.
constexpr const char* kNames[] = {
    "Trellis::NoContextError",      "Trellis::ContextConflictError", "Trellis::InvalidRootError",
    "Trellis::InvalidDeferredError", "Trellis::ApplyError",           "Trellis::NoSuperviewError",
    "Trellis::NoCommonAncestorError",
};

} // namespace

runtime::Class& layoutErrorClass(LayoutError error)
{
    // All classes are defined together on the first request, each below Exception. The array is
    // static, so the pointer returned by the lambda stays valid.
    static runtime::Class* const* classes = [] {
        static runtime::Class* made[std::size(kNames)];
        auto& rt = runtime::Runtime::instance();
        rt.defineModule("Trellis");
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            made[i] = &rt.defineClass(kNames[i], &runtime::Exception::classObject());
        return made;
    }();
    return *classes[static_cast<std::size_t>(error)];
}

void raiseLayoutError(LayoutError error, std::string message)
{
    runtime::Exception::raise(layoutErrorClass(error), std::move(message));
}

} // namespace qw::layout
