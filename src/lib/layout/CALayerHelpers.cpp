/*
 * Specialises the tree layout for layers. The root comes from the layer class registered as the
 * target of this layout's object class, with CALayer as the fallback. Children are attached to or
 * detached from the layer hierarchy by plain messages.
 */
#include "lib/layout/CALayerHelpers.h"

#include "platform/foundation/PlatformClasses.h"
#include "runtime/Runtime.h"

namespace qw::layout {

using runtime::Symbol;

runtime::Class& CALayerHelpers::classObject()
{
    static runtime::Class& type = runtime::Runtime::instance().defineClass("Trellis::CALayerHelpers", &TreeLayout::classObject());
    return type;
}

CALayerHelpers::CALayerHelpers(runtime::Class& cls, Value options)
    : TreeLayout(cls, std::move(options))
{
}

Value CALayerHelpers::defaultRoot()
{
    runtime::Class* layerClass = targetsOf(objectClass());
    if (!layerClass)
        layerClass = &platform::platformClass("CALayer");
    return layerClass->self().send(Symbol("layer"));
}

Value CALayerHelpers::addChild(const Value& layer) { return target().send(Symbol("addSublayer:"), {layer}); }

// Detaching is sent to the layer itself, so the current target plays no part.
Value CALayerHelpers::removeChild(const Value& layer) { return layer.send(Symbol("removeFromSuperlayer")); }

} // namespace qw::layout
