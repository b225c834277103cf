/*
 * Installs the model layer's methods on the runtime's built-in Array, Hash and Module classes and
 * defines the Ansi and Debug classes. Each method is a lambda that unpacks the Call and forwards
 * to the C++ helpers in support, Ansi or Debug. The only logic kept here is the path walk behind
 * Module#deep_const_get.
 */
#include "lib/model/CoreExtensions.h"

#include <string>
#include <vector>

#include "lib/model/Ansi.h"
#include "lib/model/Debug.h"
#include "lib/support/core_ext/ArrayHelpers.h"
#include "lib/support/core_ext/HashSubsets.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/NameError.h"
#include "runtime/Runtime.h"

namespace qw::model {

using runtime::Call;
using runtime::Value;

namespace {

// Resolves a constant path such as "A::B::C" one segment at a time, starting from the receiver and
// looking up each segment as a constant of the module reached so far. A symbol gives its own name;
// anything else is converted with to_s.
Value deep_const_get(const Value& receiver, const Value& name)
{
    auto& rt = runtime::Runtime::instance();
    std::string path = name.isSymbol() ? name.asSymbol().name() : name.send("to_s").asText();
    Value current = receiver;
    // A leading "::" anchors the walk at the Object class instead of the receiver, so "::A::B"
    // finds the top-level A whatever the receiver is; a bare "::" leaves an empty path and answers
    // the Object class itself.
    if (path.rfind("::", 0) == 0) {
        path.erase(0, 2);
        current = rt.objectClass().self();
    }
    if (path.empty())
        return current;
    // Splits on every "::": "A::B" gives A and B, while "A::::B" or "A::" give an empty piece,
    // which the loop below rejects as a wrong constant name.
    std::vector<std::string> pieces;
    for (std::size_t start = 0;;) {
        std::size_t end = path.find("::", start);
        pieces.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    for (const std::string& piece : pieces) {
        if (piece.empty())
            throw runtime::NameError("wrong constant name " + path, Value(path));
        // A value reached midway that is not a module has no constants, so the next piece fails as
        // uninitialized.
        auto* module = current.isObject() ? dynamic_cast<runtime::Module*>(&current.asObject()) : nullptr;
        std::optional<Value> found = module ? module->constant(piece) : std::nullopt;
        // Constants held by the runtime itself are consulted only when the walk stands at the
        // Object class.
        if (!found && module == &rt.objectClass())
            found = rt.constant(piece);
        if (!found) {
            // The message names the owning module unless it is Object or no module at all.
            std::string owner = module && module != &rt.objectClass() ? module->name() + "::" : std::string();
            throw runtime::NameError("uninitialized constant " + owner + piece, Value::symbol(piece));
        }
        current = *found;
    }
    return current;
}

}

void register_core_extensions()
{
    auto& rt = runtime::Runtime::instance();
    auto& array = rt.classNamed("Array");
    auto& hash = rt.classNamed("Hash");
    // empty? answers from the element count alone, so a list or dictionary holding only nils is
    // not empty.
    array.define("empty?", [](const Call& call) { return Value(call.self.asList().size() < 1); });
    hash.define("empty?", [](const Call& call) { return Value(call.self.asDictionary().size() < 1); });
    array.define("has_hash_key?", [](const Call& call) { return Value(support::has_hash_key(call.self.asList(), call.arg(0))); });
    array.define("has_hash_value?", [](const Call& call) {
        return Value(support::has_hash_value(call.self.asList(), call.arg(0)));
    });
    hash.define("except", [](const Call& call) { return Value(support::except(call.self.asDictionary(), call.args)); });
    rt.classNamed("Module").define("deep_const_get", [](const Call& call) { return deep_const_get(call.self, call.arg(0)); });

    auto& ansi = rt.defineClass("Ansi");
    ansi.setConstant("ESCAPE", Value(std::string(1, Ansi::escape)));
    ansi.defineClassMethod("color", [](const Call& call) { return Value(Ansi::color(call.arg(0).toText())); });
    ansi.defineClassMethod("reset_color", [](const Call&) { return Value(Ansi::reset_color()); });
    ansi.defineClassMethod("red_color", [](const Call&) { return Value(Ansi::red_color()); });
    ansi.defineClassMethod("green_color", [](const Call&) { return Value(Ansi::green_color()); });
    ansi.defineClassMethod("yellow_color", [](const Call&) { return Value(Ansi::yellow_color()); });

    auto& debug = rt.defineClass("Debug");
    debug.defineClassMethod("silence", [](const Call&) {
        Debug::silence();
        return Value(true);
    });
    debug.defineClassMethod("resume", [](const Call&) {
        Debug::resume();
        return Value(false);
    });
    debug.defineClassMethod("colorize", [](const Call&) { return Value(Debug::colorize()); });
    // The setter answers its argument unchanged, as an assignment does, while the flag stores only
    // its truthiness.
    debug.defineClassMethod("colorize=", [](const Call& call) {
        Debug::set_colorize(call.arg(0).isTrue());
        return call.args[0];
    });
    debug.defineClassMethod("put_message", [](const Call& call) {
        // Two or three arguments: type, message and an optional colour; without the colour Debug
        // picks its default.
        call.expectArguments(2, 3);
        std::optional<std::string> color;
        if (call.args.size() > 2)
            color = call.args[2].toText();
        Debug::put_message(call.args[0].toText(), call.args[1].toText(), color);
        return Value();
    });
    debug.defineClassMethod("info", [](const Call& call) {
        Debug::info(call.arg(0).toText());
        return Value();
    });
    debug.defineClassMethod("warning", [](const Call& call) {
        Debug::warning(call.arg(0).toText());
        return Value();
    });
    debug.defineClassMethod("error", [](const Call& call) {
        Debug::error(call.arg(0).toText());
        return Value();
    });
}

} // namespace qw::model
