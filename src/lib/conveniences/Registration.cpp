/*
 * Installs the convenience methods on runtime classes: colour conversions and arithmetic, index
 * path access, notification and defaults short forms, readable texts for platform objects, and
 * finally the library modules. Each register function looks its classes up by name in the runtime
 * and defines closures that read call.self, call.args and call.block. registerLibrary runs the
 * support and platform registrations before any of these helpers, and the whole sequence runs
 * once.
 */
#include "lib/conveniences/Registration.h"

#include <algorithm>

#include "lib/conveniences/AppRegistration.h"
#include "lib/conveniences/CalendarRegistration.h"
#include "lib/conveniences/ColourOperations.h"
#include "lib/conveniences/ColourValues.h"
#include "lib/conveniences/Cushion.h"
#include "lib/conveniences/DebugTexts.h"
#include "lib/conveniences/Deprecated.h"
#include "lib/conveniences/DeprecatedError.h"
#include "lib/conveniences/DateMatchObject.h"
#include "lib/conveniences/Garnish.h"
#include "lib/conveniences/LibraryModuleRegistration.h"
#include "lib/conveniences/GarnishNotFoundException.h"
#include "lib/conveniences/JsonParserError.h"
#include "lib/conveniences/SystemColourTable.h"
#include "lib/support/Registration.h"
#include "platform/classes/PlatformValues.h"
#include "platform/classes/Registration.h"
#include "lib/conveniences/KeyValueObserving.h"
#include "lib/conveniences/NotificationConveniences.h"
#include "platform/foundation/IndexPath.h"
#include "platform/foundation/NotificationObject.h"
#include "platform/foundation/UserDefaultsObject.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"

namespace qw::conveniences {

using runtime::Call;

namespace {

Value opacityArgument(const Call& call)
{
    // Zero or one argument; with none the opacity is nil.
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
    // Each method is defined under its plain and its colon name, so both spellings reach the same
    // closure; cgcolor and skcolor behave exactly as uicolor here.
    for (const char* name : {"uicolor", "uicolor:", "cgcolor", "cgcolor:", "skcolor", "skcolor:"})
        array.define(name, [](const Call& call) {
            return platform::colourValue(uicolor(call.self.asList(), opacityArgument(call)));
        });
    for (const char* type : {"Integer", "Symbol", "String"})
        for (const char* name : {"nscolor", "nscolor:", "cgcolor", "cgcolor:", "skcolor", "skcolor:"})
            rt.classNamed(type).define(name, [](const Call& call) {
                // When colour_of answers no colour, the call answers nil rather than raising.
                return colourOrNil(colour_of(call.self, opacityArgument(call)));
            });
    auto& colour = rt.classNamed("NSColor");
    for (const char* name : {"nscolor", "nscolor:", "cgcolor", "cgcolor:", "skcolor", "skcolor:"})
        colour.define(name, [](const Call& call) {
            Value opacity = opacityArgument(call);
            Colour c = *platform::colourFrom(call.self);
            // A falsy opacity (none given, nil or false) answers the receiver's colour unchanged;
            // any other opacity is read as a float alpha.
            return platform::colourValue(opacity.truthy() ? c.with_alpha(opacity.asFloat()) : c);
        });
    // Each system colour becomes an NSColor class method named by its operation, answering a
    // colour looked up once here and captured.
    for (const auto& system : systemColours()) {
        Colour value = *system_colour(system.operation);
        colour.defineClassMethod(runtime::Symbol(system.operation),
                                 [value](const Call&) { return platform::colourValue(value); });
    }

    auto& symbol = rt.classNamed("Symbol");
    // The tables are answered through shared_from_this, so every call gets the same table object.
    symbol.defineClassMethod("nscolors", [](const Call&) { return Value(nscolors().shared_from_this()); });
    symbol.defineClassMethod("css_colors", [](const Call&) { return Value(css_colors().shared_from_this()); });
    // The cache, unlike the tables, is rebuilt into a new dictionary of name to colour value on
    // every call.
    symbol.defineClassMethod("css_colors_cache", [](const Call&) {
        Value cache = Value::dictionary();
        for (const auto& [name, c] : css_colors_cache())
            cache.asDictionary().set(Value(name), platform::colourValue(c));
        return cache;
    });
}

// A colour value's colour: a colour itself, or what `nscolor` answers (a list answers none).
Value nscolorOf(const Value& v)
{
    // A colour object is answered as it is, without a send.
    if (v.pointerAs<platform::ColourObject>())
        return v;
    return v.publicSend(runtime::Symbol("nscolor"));
}

void registerColourOperations(runtime::Runtime& rt)
{
    auto& colour = rt.classNamed("NSColor");
    auto of = [](const Value& v) { return *platform::colourFrom(v); };
    // Equal opacities at the ends of the range answer one of the two colours itself.
    auto mixed = [of](const Value& self, const Value& other, double amount) {
        // The other operand may be any value that answers nscolor, such as a symbol or an integer;
        // self is already a colour.
        Value o = nscolorOf(other);
        // The amount is clamped to 0..1: an amount of 1.7 mixes as 1.0, and with equal alphas
        // answers the other colour itself.
        amount = std::min(1.0, std::max(0.0, amount));
        if (of(self).alpha() == of(o).alpha() && (amount == 0 || amount == 1))
            return amount == 0 ? self : o;
        return platform::colourValue(mix_with(of(self), of(o), amount));
    };
    // + is an even mix: red + blue is mix_with at 0.5.
    colour.define("+", [mixed](const Call& call) {
        call.expectArguments(1);
        return mixed(call.self, call.args[0], 0.5);
    });
    for (const char* name : {"mix_with", "mix_with:"})
        colour.define(name, [mixed](const Call& call) {
            call.expectArguments(2);
            return mixed(call.self, call.args[0], call.args[1].asFloat());
        });
    // The argument is read with colourFrom directly, not through nscolor as + and mix_with read
    // it.
    colour.define("<<", [of](const Call& call) {
        call.expectArguments(1);
        return platform::colourValue(overlay(of(call.self), of(call.args[0])));
    });
    colour.define("invert", [of](const Call& call) { return platform::colourValue(invert(of(call.self))); });
    colour.define("red", [of](const Call& call) { return Value(of(call.self).red()); });
    colour.define("green", [of](const Call& call) { return Value(of(call.self).green()); });
    colour.define("blue", [of](const Call& call) { return Value(of(call.self).blue()); });
    colour.define("alpha", [of](const Call& call) { return Value(of(call.self).alpha()); });
    colour.define("to_i", [of](const Call& call) { return Value(to_i(of(call.self))); });
    // Only the first three components of to_a go into the answered list.
    colour.define("to_a", [of](const Call& call) {
        auto rgb = to_a(of(call.self));
        return Value::list({rgb[0], rgb[1], rgb[2]});
    });
    colour.define("hex", [of](const Call& call) { return Value(hex(of(call.self))); });
    // css_name and system_name answer a symbol, or nil when the colour has no such name.
    colour.define("css_name", [of](const Call& call) {
        auto name = css_name(of(call.self));
        return name ? Value::symbol(*name) : Value();
    });
    colour.define("system_name", [of](const Call& call) {
        auto name = system_name(of(call.self));
        return name ? Value::symbol(*name) : Value();
    });
    colour.define("to_s", [of](const Call& call) { return Value(description(of(call.self))); });
}

// Index access and iteration of index paths.
void registerIndexPathAccess(runtime::Runtime& rt)
{
    auto& path = rt.classNamed("NSIndexPath");
    path.define("[]", [](const Call& call) {
        call.expectArguments(1);
        // Only an integer index is accepted; a float or a text raises ArgumentError.
        if (!call.args[0].isInteger())
            throw runtime::ArgumentError("ArgumentError");
        return Value(call.selfAs<platform::IndexPath>().index_at_position(call.args[0].asInteger()));
    });
    path.define("each", [](const Call& call) {
        // Without a block, each raises rather than iterating.
        if (!call.block.truthy())
            throw runtime::ArgumentError("no block given");
        const auto& path = call.selfAs<platform::IndexPath>();
        // Each index is passed to the block in order, and the path itself is answered so that
        // calls can be chained.
        for (std::size_t i = 0; i < path.length(); ++i)
            call.block.call({Value(path.to_a()[i])});
        return call.self;
    });
}

// Short forms on notification centres and user defaults.
void registerNotificationConveniences(runtime::Runtime& rt)
{
    auto& center = rt.classNamed("NSNotificationCenter");
    // The centre's list of the observers that observe registered, the same list on every call.
    auto observers = [](const Value& self) {
        auto& object = self.asObject();
        runtime::Symbol name("@observers");
        // The list lives in the centre's @observers instance variable and is created on first use,
        // so a centre that was never observed answers an empty list.
        if (!object.instanceVariable(name).isList())
            object.setInstanceVariable(name, Value::list());
        return object.instanceVariable(name);
    };
    center.define("observers", [observers](const Call& call) { return observers(call.self); });
    auto observe = [observers](const Call& call) {
        call.expectArguments(1, 2);
        Value block = call.block;
        // A block is required; when Cushion's use_weak_callbacks is set and the block answers
        // weak!, the weak form is registered and recorded instead.
        if (!block.truthy())
            throw runtime::ArgumentError("no block given");
        if (Cushion::use_weak_callbacks().truthy() && block.respondsTo(runtime::Symbol("weak!")))
            block = block.send(runtime::Symbol("weak!"));
        // Registration goes through the centre's own addObserverForName:object:queue:usingBlock:
        // with a nil queue; the observer it answers is what the list keeps and what unobserve
        // compares against.
        Value observer = call.self.send(runtime::Symbol("addObserverForName:object:queue:usingBlock:"),
                                        {call.args[0], call.args.size() > 1 ? call.args[1] : Value(), Value(), block});
        observers(call.self).asList().push(observer);
        return observer;
    };
    center.define("observe", observe);
    center.define("observe:", observe);
    auto unobserve = [observers](const Call& call) {
        call.expectArguments(1);
        auto& list = observers(call.self).asList();
        Value observer = call.args[0];
        // Only observers in this centre's list are removed; any other value answers nil, and
        // removeObserver: is not sent.
        if (std::none_of(list.begin(), list.end(), [&observer](const Value& v) { return v == observer; }))
            return Value();
        call.self.send(runtime::Symbol("removeObserver:"), {observer});
        // The list is rebuilt without every equal entry and assigned back into the list held in
        // @observers.
        Value kept = Value::list();
        for (const auto& v : list)
            if (!(v == observer))
                kept.asList().push(v);
        list = kept.asList();
        return observer;
    };
    center.define("unobserve", unobserve);
    center.define("unobserve:", unobserve);
    auto post = [](const Call& call) {
        // One to three arguments; a missing object or user info is passed as nil.
        call.expectArguments(1, 3);
        return call.self.send(runtime::Symbol("postNotificationName:object:userInfo:"),
                              {call.args[0], call.args.size() > 1 ? call.args[1] : Value(),
                               call.args.size() > 2 ? call.args[2] : Value()});
    };
    center.define("post", post);
    center.define("post:", post);

    auto& defaults = rt.classNamed("NSUserDefaults");
    defaults.define("[]", [](const Call& call) {
        call.expectArguments(1);
        // [] and []= go through defaults_get and defaults_set, so a symbol key and the text of the
        // same name reach the same default.
        return defaults_get(call.selfAs<platform::UserDefaultsObject>().defaults, call.args[0]);
    });
    defaults.define("[]=", [](const Call& call) {
        call.expectArguments(2);
        return Value(defaults_set(call.selfAs<platform::UserDefaultsObject>().defaults, call.args[0], call.args[1]));
    });
}

// Readable texts of platform objects.
void registerDebugTexts(runtime::Runtime& rt)
{
    auto& view = rt.classNamed("NSView");
    auto viewText = [](const Call& call) {
        // The optional argument is read only when it is a dictionary: its inner value is passed as
        // it is and superview as a truth value, and other keys are ignored.
        call.expectArguments(0, 1);
        ViewTextOptions options;
        if (!call.args.empty() && call.args[0].isDictionary()) {
            auto& given = call.args[0].asDictionary();
            if (const Value* inner = given.find(Value::symbol("inner")))
                options.inner = *inner;
            if (const Value* superview = given.find(Value::symbol("superview")))
                options.superview = superview->truthy();
        }
        return Value(view_text(call.selfAs<platform::View>(), options));
    };
    view.define("garnish_to_s", viewText);
    view.define("garnish_to_s:", viewText);
    // Plain to_s uses the default options.
    view.define("to_s", [](const Call& call) { return Value(view_text(call.selfAs<platform::View>())); });

    auto& notification = rt.classNamed("NSNotification");
    notification.define("to_s", [](const Call& call) {
        return Value(notification_text(call.selfAs<platform::NotificationObject>().notification));
    });
    notification.define("inspect", [](const Call& call) {
        auto& n = call.selfAs<platform::NotificationObject>();
        return Value(notification_inspect(n, n.notification));
    });
    rt.classNamed("NSIndexPath").define("to_s", [](const Call& call) {
        return Value(index_path_text(call.selfAs<platform::IndexPath>()));
    });
    rt.classNamed("NSSet").define("to_s", [](const Call& call) {
        return Value(set_text(call.selfAs<platform::ValueSet>()));
    });

    auto& url = rt.classNamed("NSURL");
    url.define("to_s", [](const Call& call) { return Value(url_text(call.selfAs<platform::Url>())); });
    url.define("inspect", [](const Call& call) { return Value(url_inspect(call.selfAs<platform::Url>())); });
    rt.classNamed("NSURLRequest").define("to_s", [](const Call& call) {
        return Value(request_text(call.selfAs<platform::UrlRequest>()));
    });
    rt.classNamed("NSError").define("to_s", [](const Call& call) {
        return Value(error_text(call.selfAs<platform::Error>()));
    });

    auto& constraint = rt.classNamed("NSLayoutConstraint");
    // These constant tables let the private reverse methods below turn a constraint's numbers back
    // into symbols.
    constraint.setConstant("Relationships", Value::dictionary({{Value::symbol("equal"), 0},
                                                               {Value::symbol("lte"), -1},
                                                               {Value::symbol("gte"), 1}}));
    Value attributes = Value::dictionary();
    const char* names[] = {"left", "right", "top", "bottom", "leading", "trailing",
                           "width", "height", "center_x", "center_y", "baseline"};
    // Attributes are numbered from 1 in the order of names: left is 1 and baseline is 11.
    for (int i = 0; i < 11; ++i)
        attributes.asDictionary().set(Value::symbol(names[i]), Value(i + 1));
    constraint.setConstant("Attributes", attributes);
    // Looks the named table up on the constant each time and answers a symbol whose number equals
    // wanted, or the given fallback.
    auto reverse = [](const char* table, const Value& wanted, Value none) {
        auto& entries = runtime::Runtime::instance().classNamed("NSLayoutConstraint").constant(table)->asDictionary();
        for (const auto& [symbol, number] : entries.entries())
            if (number == wanted)
                return symbol;
        return none;
    };
    constraint.define("_to_s_attribute_reverse:", [reverse](const Call& call) {
        call.expectArguments(1);
        // An unknown attribute number answers the symbol none, while an unknown relationship
        // answers nil.
        return reverse("Attributes", call.args[0], Value::symbol("none"));
    }, runtime::Visibility::Private);
    constraint.define("_to_s_relationship_reverse:", [reverse](const Call& call) {
        call.expectArguments(1);
        return reverse("Relationships", call.args[0], Value());
    }, runtime::Visibility::Private);
    constraint.define("to_s", [](const Call& call) {
        return Value(constraint_text(call.selfAs<platform::LayoutConstraint>()));
    });
}

} // namespace

void registerLibrary()
{
    // A static initialised by a lambda runs the whole sequence on the first call only; later calls
    // return at once, and C++ makes concurrent first calls wait for it.
    static const bool registered = [] {
        // The support and platform libraries come first, then the module and class objects, then
        // the method sets defined on the classes.
        support::registerLibrary();
        platform::registerLibrary();
        Cushion::moduleObject();
        JsonParserError::classObject();
        Garnish::moduleObject();
        GarnishNotFoundException::classObject();
        DeprecatedError::classObject();
        registerColourFamily(runtime::Runtime::instance());
        registerColourOperations(runtime::Runtime::instance());
        registerCalendarOperations(runtime::Runtime::instance());
        registerDatesFromText(runtime::Runtime::instance());
        DateMatchObject::register_class();
        registerIndexPathAccess(runtime::Runtime::instance());
        registerNotificationConveniences(runtime::Runtime::instance());
        registerKeyValueObserving(runtime::Runtime::instance());
        registerDebugTexts(runtime::Runtime::instance());
        registerDeprecation(runtime::Runtime::instance());
        registerApp(runtime::Runtime::instance());
        registerPersistence(runtime::Runtime::instance());
        registerCushion(runtime::Runtime::instance());
        registerCushionString(runtime::Runtime::instance());
        registerGarnish(runtime::Runtime::instance());
        return true;
    }();
    (void)registered;
}

} // namespace qw::conveniences
