/*
 * Binds the convenience libraries' C++ functions into the object model as module operations,
 * class-level operations and instance operations of String and Symbol. Each binding checks its
 * argument count and converts the arguments: numbers to floats, encoding arguments to the Encoding
 * variant, and texts or symbols to text. It then hands off and converts the answer back to a
 * Value. Most operations are defined twice, plain and with a trailing colon, so that
 * selector-style calls reach the same function.
 */
#include "lib/conveniences/LibraryModuleRegistration.h"

#include <string>

#include "lib/conveniences/Cushion.h"
#include "lib/conveniences/Garnish.h"
#include "lib/conveniences/GarnishLog.h"
#include "lib/conveniences/StringHelpers.h"
#include "lib/support/inflection/Inflector.h"
#include "platform/classes/PlatformValues.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Module.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::conveniences {

using runtime::Call;
using runtime::MethodFunction;
using runtime::Symbol;
using runtime::Value;
using runtime::Visibility;

namespace {

double number(const Value& v)
{
    // Any number, an integer included, is taken as a float; any other kind raises a TypeError that
    // describes the receiver.
    if (!v.isNumber())
        throw runtime::TypeError(runtime::Runtime::instance().describeReceiver(v) + " can't be coerced into Float");
    return v.asFloat();
}

const Value& optional(const Call& call, std::size_t i)
{
    static const Value none;
    // A missing trailing argument reads as nil through a static value, so the returned reference
    // stays valid.
    return i < call.args.size() ? call.args[i] : none;
}

// A module's operation under its name and, when all its arguments may be left out or it
// takes some, its selector form with the trailing colon.
void both(runtime::Module& m, const std::string& name, const MethodFunction& fn, bool classLevel, Visibility visibility = Visibility::Public)
{
    // For example, the name "debug=" yields "debug=" and "debug=:". At class level the visibility
    // argument is not used.
    for (const std::string& n : { name, name + ":" }) {
        if (classLevel)
            m.defineClassMethod(Symbol(n), fn);
        else
            m.define(Symbol(n), fn, visibility);
    }
}

// Callable on the module, and private in a class that includes it.
void moduleFunction(runtime::Module& m, const std::string& name, const MethodFunction& fn, bool withColon = true)
{
    // Each name is defined both as an operation of the module itself and as a private instance
    // operation; create_uuid passes withColon false and gets no colon form.
    m.defineClassMethod(Symbol(name), fn);
    m.define(Symbol(name), fn, Visibility::Private);
    if (withColon) {
        m.defineClassMethod(Symbol(name + ":"), fn);
        m.define(Symbol(name + ":"), fn, Visibility::Private);
    }
}

Encoding encoding_of(const Value& v)
{
    // Nil or false means no encoding. An integer passes as a number, and a text or a symbol passes
    // as its text; any other kind raises a TypeError.
    if (!v.truthy())
        return std::monostate();
    if (v.isInteger())
        return v.asInteger();
    if (v.isText())
        return v.asText();
    if (v.isSymbol())
        return v.asSymbol().name();
    throw runtime::TypeError("no text encoding: " + v.inspect());
}

std::string text_of(const Value& self)
{
    // A symbol answers its name; any other receiver is read as text.
    return self.isSymbol() ? self.asSymbol().name() : self.asText();
}

Value optional_text(const std::optional<std::string>& text)
{
    return text ? Value(*text) : Value();
}

} // namespace

void registerCushion(runtime::Runtime& rt)
{
    runtime::Module& cushion = Cushion::moduleObject();
    both(cushion, "debug=", [](const Call& call) {
        call.expectArguments(1);
        return Cushion::set_debug(call.args[0]);
    }, true);
    // The setters exist in both forms at class level only; the predicates have no colon form.
    cushion.defineClassMethod("debug?", [](const Call&) { return Cushion::debug(); });
    both(cushion, "use_weak_callbacks=", [](const Call& call) {
        call.expectArguments(1);
        return Cushion::set_use_weak_callbacks(call.args[0]);
    }, true);
    cushion.defineClassMethod("use_weak_callbacks?", [](const Call&) { return Cushion::use_weak_callbacks(); });
    // version is both a module operation and a public instance operation, so an includer's
    // instances answer it too.
    const MethodFunction version = [](const Call&) { return Value(Cushion::version()); };
    cushion.defineClassMethod("version", version);
    cushion.define("version", version);

    moduleFunction(cushion, "rgb_color", [](const Call& call) {
        call.expectArguments(3);
        // Each component goes through number, so a non-numeric component raises a TypeError before
        // any colour is made.
        return platform::colourValue(Cushion::rgb_color(number(call.args[0]), number(call.args[1]), number(call.args[2])));
    });
    moduleFunction(cushion, "rgba_color", [](const Call& call) {
        call.expectArguments(4);
        return platform::colourValue(
            Cushion::rgba_color(number(call.args[0]), number(call.args[1]), number(call.args[2]), number(call.args[3])));
    });
    moduleFunction(cushion, "localized_string", [](const Call& call) {
        call.expectArguments(1, 2);
        // When the second argument is left out, localized_string gets nil for it.
        return Value(Cushion::localized_string(call.args[0].toText(), optional(call, 1)));
    });
    moduleFunction(cushion, "p", [](const Call& call) {
        call.expectArguments(1);
        return Cushion::p(call.args[0]);
    });
    moduleFunction(cushion, "create_uuid", [](const Call& call) {
        call.expectArguments(0);
        return Value(Cushion::create_uuid());
    }, false);

    runtime::Module& device = rt.moduleNamed("Cushion::Device");
    runtime::Module& screen = rt.moduleNamed("Cushion::Device::Screen");
    // A screen is a retina screen when it has a backing scale factor of exactly 2.0;
    // without a screen, the main screen at the time of the call.
    both(screen, "retina?", [](const Call& call) {
        call.expectArguments(0, 1);
        // With no argument, Cushion::retina decides on its own. A given object without
        // backingScaleFactor, or one whose factor is not a number, is passed as no factor.
        if (call.args.empty())
            return Value(Cushion::retina());
        const Value& given = call.args[0];
        if (!given.respondsTo("backingScaleFactor"))
            return Value(Cushion::retina(std::nullopt));
        Value factor = given.send("backingScaleFactor");
        return Value(Cushion::retina(factor.isNumber() ? std::optional<double>(factor.asFloat()) : std::nullopt));
    }, true);
    // Answers the Screen module itself, so Device.retina? asks Screen.retina? with no argument.
    device.defineClassMethod("screen", [&screen](const Call&) { return screen.self(); });
    device.defineClassMethod("retina?", [](const Call& call) {
        call.expectArguments(0);
        return call.self.send("screen").send("retina?");
    });
}

void registerCushionString(runtime::Runtime& rt)
{
    runtime::Module& strings = rt.defineModule("Cushion::String");
    both(strings, "camelize", [](const Call& call) {
        call.expectArguments(0, 1);
        // No argument means upper camel case. Nil, false or the symbol :lower give lower camel
        // case; any other value gives upper.
        const Value& first = call.args.empty() ? Value(true) : call.args[0];
        bool upper = first.truthy() && !(first.isSymbol() && first.asSymbol().name() == "lower");
        return Value(support::camelize(text_of(call.self), upper));
    }, false);
    strings.define("underscore", [](const Call& call) {
        call.expectArguments(0);
        return Value(support::underscore(text_of(call.self)));
    });
    both(strings, "to_url_encoded", [](const Call& call) {
        call.expectArguments(0, 2);
        // Both arguments are optional: the encoding then reads as nil (no encoding) and the flag
        // as false. A result that is absent becomes nil.
        return optional_text(to_url_encoded(text_of(call.self), encoding_of(optional(call, 0)), optional(call, 1).truthy()));
    }, false);
    both(strings, "to_url_decoded", [](const Call& call) {
        call.expectArguments(0, 2);
        return Value(to_url_decoded(text_of(call.self), encoding_of(optional(call, 0)), optional(call, 1).truthy()));
    }, false);
    both(strings, "to_encoded_data", [](const Call& call) {
        call.expectArguments(0, 1);
        // Without an argument, the platform's number for UTF-8.
        Value encoding = call.args.empty() ? Value(std::int64_t(4)) : call.args[0];
        return optional_text(to_encoded_data(text_of(call.self), encoding_of(encoding)));
    }, false);
    strings.define("to_color", [](const Call& call) {
        call.expectArguments(0);
        return platform::colourValue(to_color(text_of(call.self)));
    });
    // Every text and symbol answers them; an operation of the class itself (the
    // inflector's camelize and underscore) answers first.
    rt.classNamed("String").include(strings);
    rt.classNamed("Symbol").include(strings);
}

void registerGarnish(runtime::Runtime&)
{
    runtime::Module& garnish = Garnish::moduleObject();
    // The Garnish bindings capture the shared log by reference; it is a function-local static, so
    // it lives for the rest of the process.
    auto& log = GarnishLog::shared();
    both(garnish, "log", [&log](const Call& call) {
        call.expectArguments(0, 1);
        const Value& text = optional(call, 0);
        // With no argument, or nil, the call answers a fresh list of the kept warnings. With a
        // text, it records the text and answers the module, so calls can be chained.
        if (text.isNil()) {
            Value kept = Value::list();
            for (const std::string& warning : log.kept())
                kept.asList().push(Value(warning));
            return kept;
        }
        log.log(text.toText());
        return call.self;
    }, true);
    both(garnish, "flush_log", [&log](const Call& call) {
        call.expectArguments(0, 1);
        // One argument is accepted and not used.
        log.flushLog();
        return Value();
    }, true);
    both(garnish, "log?", [&log](const Call& call) {
        call.expectArguments(0, 1);
        const Value& value = optional(call, 0);
        // log? and suppress? also act as setters. Nil or no argument queries the switch; any other
        // value sets it by truthiness and answers nil. An unset suppress answers nil.
        if (value.isNil())
            return Value(log.logging());
        log.setLogging(value.truthy());
        return Value();
    }, true);
    both(garnish, "suppress?", [&log](const Call& call) {
        call.expectArguments(0, 1);
        const Value& value = optional(call, 0);
        if (value.isNil()) {
            auto suppress = log.suppress();
            return suppress ? Value(*suppress) : Value();
        }
        log.setSuppress(value.truthy());
        return Value();
    }, true);
    both(garnish, "stderr", [](const Call& call) {
        call.expectArguments(1);
        GarnishLog::writeStderr(call.args[0].toText());
        return Value();
    }, true);
    both(garnish, "look_in", [](const Call& call) {
        call.expectArguments(2, 3);
        Value table = call.args[1];
        // The table must be a dictionary, and the aliases must be nil or a dictionary; anything
        // else raises a TypeError before the lookup.
        if (!table.isDictionary())
            throw runtime::TypeError("look_in looks in a dictionary, not " + table.inspect());
        Value aliases = optional(call, 2);
        if (!aliases.isNil() && !aliases.isDictionary())
            throw runtime::TypeError("look_in takes its deprecated names as a dictionary, not " + aliases.inspect());
        return Garnish::look_in(call.args[0], table.asDictionary(), aliases.isDictionary() ? &aliases.asDictionary() : nullptr);
    }, true);
}

} // namespace qw::conveniences
