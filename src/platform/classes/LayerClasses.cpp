/*
 * Registers the script classes CGColor, CALayer and CAGradientLayer, and adds a CGColor method to
 * NSColor and a layer method to NSView. ClassRegistrar binds each property's getter name and
 * setter selector to a pair of lambdas together with a Value. The lambdas convert between script
 * values and the native LayerObject or GradientLayerObject. CAGradientLayer is defined with
 * CALayer as its parent. Because NSColor and NSView are looked up rather than defined here,
 * registerLayerClasses relies on those classes already being registered.
 */
#include <memory>
#include <vector>

#include "platform/classes/ClassRegistrar.h"
#include "platform/classes/ClassRegistrations.h"
#include "platform/classes/PlatformValues.h"
#include "platform/views/GradientLayerObject.h"
#include "platform/views/LayerObject.h"
#include "platform/views/View.h"
#include "runtime/Call.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::platform {

using runtime::Call;
using runtime::Class;
using runtime::Value;

namespace {

// Wraps each layer as an object value and keeps the order of the native sublayer vector.
Value layersValue(const std::vector<std::shared_ptr<LayerObject>>& layers)
{
    Value list = Value::list();
    for (const auto& layer : layers)
        list.asList().push(Value(layer));
    return list;
}

void registerLayer(Class& cls)
{
    ClassRegistrar<LayerObject> reg(cls);
    reg.allocator();
    // Creates the instance from the receiving class rather than from CALayer by name.
    cls.defineClassMethod("layer", [](const Call& c) { return c.selfAs<Class>().newInstance(); });
    reg.property("frame", "setFrame:", rectValue({0, 0, 40, 30}), [](LayerObject& l) { return rectValue(l.frame()); },
                 [](LayerObject& l, const Value& v) { l.setFrame(rectFrom(v)); });
    reg.property("backgroundColor", "setBackgroundColor:", cgColorValue(Colour(1, 0, 0)),
                 [](LayerObject& l) { return l.backgroundColor() ? cgColorValue(*l.backgroundColor()) : Value(); },
                 [](LayerObject& l, const Value& v) { l.setBackgroundColor(cgColorFrom(v)); });
    reg.property("cornerRadius", "setCornerRadius:", Value(4.0), [](LayerObject& l) { return Value(l.cornerRadius()); },
                 [](LayerObject& l, const Value& v) { l.setCornerRadius(v.asFloat()); });
    reg.property("borderWidth", "setBorderWidth:", Value(2.0), [](LayerObject& l) { return Value(l.borderWidth()); },
                 [](LayerObject& l, const Value& v) { l.setBorderWidth(v.asFloat()); });
    reg.property("borderColor", "setBorderColor:", cgColorValue(Colour(0, 0, 1)),
                 [](LayerObject& l) { return cgColorValue(l.borderColor()); },
                 [](LayerObject& l, const Value& v) { l.setBorderColor(cgColorFrom(v).value_or(Colour::black())); });
    reg.action("sublayers", [](LayerObject& l, const Call&) { return layersValue(l.sublayers()); });
    reg.action("superlayer", [](LayerObject& l, const Call&) { return objectValue(l.superlayer()); });
    reg.command("addSublayer:", [](LayerObject& l, const Call& c) {
        c.expectArguments(1);
        auto sublayer = c.arg(0).pointerAs<LayerObject>();
        // A non-layer argument raises a TypeError showing the value, so a null sublayer never
        // reaches addSublayer.
        if (!sublayer)
            throw runtime::TypeError("addSublayer: takes a CALayer, not " + c.arg(0).inspect());
        l.addSublayer(sublayer);
    });
    reg.command("removeFromSuperlayer", [](LayerObject& l, const Call&) { l.removeFromSuperlayer(); });
}

void registerGradientLayer(Class& cls)
{
    ClassRegistrar<GradientLayerObject> reg(cls);
    reg.allocator();
    reg.property("colors", "setColors:", Value::list({cgColorValue(Colour(1, 0, 0)), cgColorValue(Colour(0, 0, 1))}),
                 [](GradientLayerObject& l) {
                     Value list = Value::list();
                     for (const Colour& c : l.colors())
                         list.asList().push(cgColorValue(c));
                     return list;
                 },
                 [](GradientLayerObject& l, const Value& v) {
                     std::vector<Colour> colours;
                     // Nil clears the layer to no colours. A non-list value, or a list with any
                     // non-CGColor entry, raises a TypeError before setColors is called, so the
                     // layer stays unchanged.
                     if (!v.isNil()) {
                         if (!v.isList())
                             throw runtime::TypeError("colors takes a list of CGColor values, not " + v.inspect());
                         for (const Value& entry : v.asList()) {
                             auto colour = entry.pointerAs<CGColorObject>();
                             if (!colour)
                                 throw runtime::TypeError("colors takes CGColor values, not " + entry.inspect());
                             colours.push_back(colour->colour);
                         }
                     }
                     l.setColors(std::move(colours));
                 });
    reg.property("startPoint", "setStartPoint:", pointValue({0, 0.5}),
                 [](GradientLayerObject& l) { return pointValue(l.startPoint()); },
                 [](GradientLayerObject& l, const Value& v) { l.setStartPoint(pointFrom(v)); });
    reg.property("endPoint", "setEndPoint:", pointValue({1, 0.5}),
                 [](GradientLayerObject& l) { return pointValue(l.endPoint()); },
                 [](GradientLayerObject& l, const Value& v) { l.setEndPoint(pointFrom(v)); });
    reg.property("locations", "setLocations:", Value::list({0.0, 1.0}),
                 [](GradientLayerObject& l) {
                     Value list = Value::list();
                     for (double at : l.locations())
                         list.asList().push(Value(at));
                     return list;
                 },
                 [](GradientLayerObject& l, const Value& v) {
                     std::vector<double> locations;
                     // Unlike colors, a non-list value quietly sets empty locations instead of
                     // raising; each entry is converted through asFloat.
                     if (v.isList())
                         for (const Value& at : v.asList())
                             locations.push_back(at.asFloat());
                     l.setLocations(std::move(locations));
                 });
}

} // namespace

void registerLayerClasses()
{
    auto& rt = runtime::Runtime::instance();
    Class& object = rt.classNamed("NSObject");
    Class& cgColor = rt.defineClass("CGColor", &object);
    cgColor.define("inspect", [](const Call& c) {
        Colour colour = c.selfAs<CGColorObject>().colour;
        // Prints the components in red, green, blue, alpha order, each formatted with
        // std::to_string.
        return Value("#<CGColor " + std::to_string(colour.red()) + " " + std::to_string(colour.green()) + " " +
                     std::to_string(colour.blue()) + " " + std::to_string(colour.alpha()) + ">");
    });
    Class& layer = rt.defineClass("CALayer", &object);
    // Because it is parented on CALayer, the gradient class gets the methods that registerLayer
    // defines in addition to its own.
    Class& gradient = rt.defineClass("CAGradientLayer", &layer);
    registerLayer(layer);
    registerGradientLayer(gradient);
    rt.classNamed("NSColor").define("CGColor", [](const Call& c) { return cgColorValue(c.selfAs<ColourObject>().colour); });
    // Returns the view's layer as an object value.
    rt.classNamed("NSView").define("layer", [](const Call& c) { return Value(c.selfAs<View>().caLayer()); });
}

} // namespace qw::platform
