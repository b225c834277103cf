/*
 * Installs the core extensions into a runtime. registerCoreExtensions creates the CoreExt module
 * with its VERSION constant and gives the indifferent-access hash class a to_hash. It then calls
 * each area's registration in a fixed sequence. The local helpers cover four areas: number, list,
 * text and hash conversions; range inclusion; and two Kernel load methods that answer nil, with
 * Kernel mixed into Object.
 */
#include "lib/support/core_ext/CoreExtRegistration.h"

#include "lib/support/core_ext/ArrayHelpers.h"
#include "lib/support/core_ext/Callbacks.h"
#include "lib/support/core_ext/ClassAttributes.h"
#include "lib/support/core_ext/Concern.h"
#include "lib/support/core_ext/DescendantsTracker.h"
#include "lib/support/core_ext/HashRegistration.h"
#include "lib/support/core_ext/HashWithIndifferentAccess.h"
#include "lib/support/core_ext/Logger.h"
#include "lib/support/core_ext/MethodAliasing.h"
#include "lib/support/core_ext/NumberText.h"
#include "lib/support/core_ext/ObjectRegistration.h"
#include "lib/support/core_ext/RangeHelpers.h"
#include "lib/support/core_ext/RegexpObject.h"
#include "lib/support/core_ext/UrlParameters.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::support {

using runtime::Call;
using runtime::Runtime;

namespace {

void registerTextConversions(Runtime& rt)
{
    // Integer and Float get the same three methods. The lambdas capture nothing from the loop, so
    // one loop body serves both classes.
    for (const char* number : {"Integer", "Float"}) {
        auto& c = rt.classNamed(number);
        c.define("to_default_s", [](const Call& call) { return Value(to_default_s(call.self, call.args)); });
        c.define("to_s", [](const Call& call) { return Value(number_to_s(call.self, call.args)); });
        c.define("to_formatted_s", [](const Call& call) {
            call.expectArguments(0, 2);
            // With no argument the format is "default". A second argument is passed on as the
            // option value; without one, nil is passed.
            std::string format = call.args.empty() ? "default" : call.args[0].toText();
            return Value(to_formatted_s(call.self, format, call.args.size() > 1 ? call.args[1] : Value()));
        });
    }

    auto& array = rt.classNamed("Array");
    // The same lambda backs both to_formatted_s and to_s, so Array#to_s also accepts an optional
    // format. to_default_s always uses the one-argument helper form.
    auto listText = [](const Call& call) {
        call.expectArguments(0, 1);
        std::string format = call.args.empty() ? "default" : call.args[0].toText();
        return Value(to_formatted_s(call.self.asList(), format));
    };
    array.define("to_formatted_s", listText);
    array.define("to_s", listText);
    array.define("to_default_s", [](const Call& call) { return Value(to_formatted_s(call.self.asList())); });

    // String#to_s and Hash#to_hash answer the receiver itself rather than a converted copy.
    rt.classNamed("String").define("to_s", [](const Call& call) { return call.self; });
    rt.classNamed("Hash").define("to_hash", [](const Call& call) { return call.self; });
}

void registerRangeInclusion(Runtime& rt)
{
    auto& range = rt.classNamed("Range");
    // include?, === and include_with_range? share this body, so case-equality on a range is a
    // membership test that also accepts range arguments.
    auto withRange = [](const Call& call) {
        call.expectArguments(1);
        return Value(include_with_range(call.self.asRange(), call.args[0]));
    };
    range.define("include_with_range?", withRange);
    range.define("include?", withRange);
    range.define("===", withRange);
    // The plain membership test stays reachable under this separate name.
    range.define("include_without_range?", [](const Call& call) {
        call.expectArguments(1);
        return Value(include_without_range(call.self.asRange(), call.args[0]));
    });
}

void registerLoadDirective(Runtime& rt)
{
    auto& kernel = rt.defineModule("Kernel");
    // Both load methods accept any arguments, load nothing and answer nil.
    auto nothing = [](const Call&) { return Value(); };
    kernel.define("load_require", nothing);
    kernel.define("require_relative", nothing);
    // Including the module into Object's class makes load_require and require_relative callable on
    // every object.
    rt.objectClass().include(kernel);
}

} // namespace

void registerCoreExtensions(Runtime& rt)
{
    auto& coreExt = rt.defineModule("CoreExt");
    coreExt.setConstant("VERSION", Value(kCoreExtVersion));
    // Plain Hash#to_hash answers its receiver, but the indifferent hash converts itself through
    // HashWithIndifferentAccess::to_hash.
    HashWithIndifferentAccess::classObject().define("to_hash", [](const Call& call) {
        return Value(HashWithIndifferentAccess::to_hash(call.self.asDictionary()));
    });
    registerTextConversions(rt);
    registerObjectOperations(rt);
    registerHashOperations(rt);
    registerRangeInclusion(rt);
    registerLoadDirective(rt);
    RegexpObject::register_class();
    registerMethodAliasing(rt);
    registerClassAttributes(rt);
    registerUrlParameters(rt);
    DescendantsTracker::register_module(rt);
    Concern::register_module(rt);
    Callbacks::register_module(rt);
    registerLoggers(rt);
}

} // namespace qw::support
