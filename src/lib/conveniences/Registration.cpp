#include "lib/conveniences/Registration.h"

#include "lib/conveniences/CalendarRegistration.h"
#include "lib/conveniences/ColourValues.h"
#include "lib/conveniences/Cushion.h"
#include "lib/conveniences/Garnish.h"
#include "lib/conveniences/GarnishNotFoundException.h"
#include "lib/conveniences/JsonParserError.h"
#include "lib/conveniences/SystemColourTable.h"
#include "lib/support/Registration.h"
#include "platform/classes/PlatformValues.h"
#include "platform/classes/Registration.h"
#include "runtime/Call.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"

namespace qw::conveniences {

using runtime::Call;

namespace {

Value opacityArgument(const Call& call)
{
    call.expectArguments(0, 1);
    return call.args.empty() ? Value() : call.args[0];
}

Value colourOrNil(const std::optional<Colour>& colour)
{
    return colour ? platform::colourValue(*colour) : Value();
}

// The colour family by name: a list's `uicolor`, the `nscolor` of integers, symbols,
// texts and colours, and their `cgcolor` and `skcolor`, which give the same colour here.
void registerColourFamily(runtime::Runtime& rt)
{
    auto& array = rt.classNamed("Array");
    for (const char* name : {"uicolor", "uicolor:", "cgcolor", "cgcolor:", "skcolor", "skcolor:"})
        array.define(name, [](const Call& call) {
            return platform::colourValue(uicolor(call.self.asList(), opacityArgument(call)));
        });
    for (const char* type : {"Integer", "Symbol", "String"})
        for (const char* name : {"nscolor", "nscolor:", "cgcolor", "cgcolor:", "skcolor", "skcolor:"})
            rt.classNamed(type).define(name, [](const Call& call) {
                return colourOrNil(colour_of(call.self, opacityArgument(call)));
            });
    auto& colour = rt.classNamed("NSColor");
    for (const char* name : {"nscolor", "nscolor:", "cgcolor", "cgcolor:", "skcolor", "skcolor:"})
        colour.define(name, [](const Call& call) {
            Value opacity = opacityArgument(call);
            Colour c = *platform::colourFrom(call.self);
            return platform::colourValue(opacity.truthy() ? c.with_alpha(opacity.asFloat()) : c);
        });
    for (const auto& system : systemColours()) {
        Colour value = *system_colour(system.operation);
        colour.defineClassMethod(runtime::Symbol(system.operation),
                                 [value](const Call&) { return platform::colourValue(value); });
    }

    auto& symbol = rt.classNamed("Symbol");
    symbol.defineClassMethod("nscolors", [](const Call&) { return Value(nscolors().shared_from_this()); });
    symbol.defineClassMethod("css_colors", [](const Call&) { return Value(css_colors().shared_from_this()); });
    symbol.defineClassMethod("css_colors_cache", [](const Call&) {
        Value cache = Value::dictionary();
        for (const auto& [name, c] : css_colors_cache())
            cache.asDictionary().set(Value(name), platform::colourValue(c));
        return cache;
    });
}

} // namespace

void registerLibrary()
{
    static const bool registered = [] {
        support::registerLibrary();
        platform::registerLibrary();
        Cushion::moduleObject();
        JsonParserError::classObject();
        Garnish::moduleObject();
        GarnishNotFoundException::classObject();
        registerColourFamily(runtime::Runtime::instance());
        registerCalendarOperations(runtime::Runtime::instance());
        return true;
    }();
    (void)registered;
}

} // namespace qw::conveniences
