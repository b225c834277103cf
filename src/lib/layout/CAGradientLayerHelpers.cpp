/*
 * Converts a gradient's colour list for the layer and installs it. `colors` builds a fresh list,
 * turning each entry whose class descends from the platform NSColor class into the answer of its
 * CGColor message, then sends `setColors:` to the current target.
 */
#include "lib/layout/CAGradientLayerHelpers.h"

#include "platform/foundation/PlatformClasses.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::layout {

using runtime::Symbol;

runtime::Class& CAGradientLayerHelpers::classObject()
{
    static runtime::Class& type =
        runtime::Runtime::instance().defineClass("Trellis::CAGradientLayerHelpers", &CALayerHelpers::classObject());
    return type;
}

CAGradientLayerHelpers::CAGradientLayerHelpers(runtime::Class& cls, Value options)
    : CALayerHelpers(cls, std::move(options))
{
}

Value CAGradientLayerHelpers::colors(const Value& list)
{
    Value converted = Value::list();
    // A non-list argument leaves `converted` empty, so the target's colours are still set, to an
    // empty list.
    if (list.isList()) {
        auto& rt = runtime::Runtime::instance();
        runtime::Class& colourClass = platform::platformClass("NSColor");
        for (const Value& entry : list.asList())
            converted.asList().push(entry.isObject() && rt.classOf(entry).isSubclassOf(colourClass)
                                        ? entry.send(Symbol("CGColor"))
                                        : entry);
    }
    target().send(Symbol("setColors:"), {converted});
    return converted;
}

} // namespace qw::layout
