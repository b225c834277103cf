#include "lib/conveniences/AppRegistration.h"

#include <string>

#include "lib/conveniences/App.h"
#include "lib/conveniences/TimerObject.h"
#include "platform/dates/LocaleObject.h"
#include "platform/foundation/NotificationCenterObject.h"
#include "platform/foundation/UserDefaultsObject.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Module.h"
#include "runtime/Runtime.h"

namespace qw::conveniences {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

TimerObject::TimerObject(std::shared_ptr<BlockTimer> t) : runtime::Object(classObject()), timer(std::move(t)) {}

runtime::Class& TimerObject::classObject()
{
    return runtime::Runtime::instance().classNamed("NSTimer");
}

namespace {

void registerTimer(runtime::Runtime& rt)
{
    auto& timer = rt.defineClass("NSTimer", &rt.classNamed("NSObject"));
    auto of = [](const Call& call) -> BlockTimer& { return *call.selfAs<TimerObject>().timer; };
    timer.define("invalidate", [of](const Call& call) {
        of(call).invalidate();
        return Value();
    });
    timer.define("isValid", [of](const Call& call) { return Value(of(call).is_valid()); });
    timer.define("userInfo", [of](const Call& call) { return of(call).user_info(); });
    timer.define("timeInterval", [of](const Call& call) { return Value(of(call).interval()); });
}

// The timer object that a by-name block receives: made once the block timer exists, and
// kept by the block (so by the scheduled timer) until it has fired or is invalidated.
Value runAfter(const Value& delay, const Value& block)
{
    if (!block.truthy())
        throw runtime::ArgumentError("no block given");
    auto slot = std::make_shared<Value>();
    support::Number seconds = delay.isInteger() ? support::Number(delay.asInteger()) : support::Number(delay.asFloat());
    auto timer = App::run_after(seconds, [slot, block](BlockTimer&) { block.call({*slot}); });
    *slot = Value(std::make_shared<TimerObject>(timer));
    return *slot;
}

} // namespace

void registerApp(runtime::Runtime& rt)
{
    registerTimer(rt);
    auto& app = App::moduleObject();
    // A module function: callable on the module, and private in an including class.
    auto function = [&app](const std::string& name, runtime::MethodFunction fn) {
        app.defineClassMethod(Symbol(name), fn);
        app.define(Symbol(name), std::move(fn), runtime::Visibility::Private);
    };
    function("documents_path", [](const Call&) { return Value(App::documents_path()); });
    function("notification_center", [](const Call&) { return platform::NotificationCenterObject::default_center(); });
    function("user_cache", [](const Call&) {
        App::user_cache();
        return platform::UserDefaultsObject::standard();
    });
    for (const char* name : {"run_after", "run_after:"})
        function(name, [](const Call& call) {
            call.expectArguments(1);
            return runAfter(call.args[0], call.block);
        });
    function("states", [](const Call&) { return Value(App::states().shared_from_this()); });
    function("current_locale", [](const Call&) { return platform::localeValue(App::current_locale()); });
    function("environment", [](const Call&) { return Value(App::environment()); });
    function("development?", [](const Call&) { return Value(App::development()); });
    function("test?", [](const Call&) { return Value(App::test()); });
    function("release?", [](const Call&) { return Value(App::release()); });
    function("osx?", [](const Call&) { return Value(App::osx()); });
    function("ios?", [](const Call&) { return Value(App::ios()); });
    function("shared", [](const Call&) {
        return runtime::Runtime::instance().classNamed("NSApplication").self().send(Symbol("sharedApplication"));
    });
    function("delegate", [](const Call& call) {
        return call.self.send(Symbol("shared")).send(Symbol("delegate"));
    });
}

} // namespace qw::conveniences
