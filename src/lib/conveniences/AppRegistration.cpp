/*
 * Registers the by-name side of the conveniences: an NSTimer class over BlockTimer, the functions
 * of the App module and the class methods of the Persistence module. Each entry forwards to an App
 * static or to Persistence::shared(), converting values both ways. registerApp calls registerTimer
 * first, because TimerObject finds its class by the name NSTimer, which run_after needs. The
 * deprecation mark on user_cache is sent only after user_cache is defined.
 */
#include "lib/conveniences/AppRegistration.h"

#include <string>

#include "lib/conveniences/App.h"
#include "lib/conveniences/Deprecated.h"
#include "lib/conveniences/Persistence.h"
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

// The class is looked up by name on each construction, so NSTimer must already be defined when a
// TimerObject is made.
TimerObject::TimerObject(std::shared_ptr<BlockTimer> t) : runtime::Object(classObject()), timer(std::move(t)) {}

runtime::Class& TimerObject::classObject()
{
    return runtime::Runtime::instance().classNamed("NSTimer");
}

namespace {

void registerTimer(runtime::Runtime& rt)
{
    // NSObject must already exist, since it is looked up by name as the superclass.
    auto& timer = rt.defineClass("NSTimer", &rt.classNamed("NSObject"));
    // Each method unwraps its receiver to the BlockTimer it holds and forwards, turning the result
    // into a Value.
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
    // The block must get the timer object, but that object can be made only from the timer that
    // run_after returns. The closure therefore captures a shared slot that is filled just after.
    auto slot = std::make_shared<Value>();
    // Integers stay integral and anything else is read as a float, so 2 becomes Number(2) and 0.5
    // becomes Number(0.5).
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
    // Deprecated is included before the deprecated mark below is sent to the module.
    app.include(Deprecated::moduleObject());
    // A module function: callable on the module, and private in an including class.
    auto function = [&app](const std::string& name, runtime::MethodFunction fn) {
        // The same function is copied into the class method and then moved into the private
        // instance method, so both names run identical code.
        app.defineClassMethod(Symbol(name), fn);
        app.define(Symbol(name), std::move(fn), runtime::Visibility::Private);
    };
    function("documents_path", [](const Call&) { return Value(App::documents_path()); });
    function("notification_center", [](const Call&) { return platform::NotificationCenterObject::default_center(); });
    function("user_cache", [](const Call&) { return platform::UserDefaultsObject::standard(); });
    // This marks user_cache with the removal version "2.0.0". App::user_cache calls this marked
    // name, not the defaults directly.
    app.self().send(Symbol("deprecated"), {Value::symbol("user_cache"), Value(std::string(App::user_cache_removal))});
    // Both spellings, with and without the trailing colon, map to one function that takes one
    // argument, with the block passed separately.
    for (const char* name : {"run_after", "run_after:"})
        function(name, [](const Call& call) {
            call.expectArguments(1);
            return runAfter(call.args[0], call.block);
        });
    function("info_plist", [](const Call&) { return App::info_plist(); });
    function("name", [](const Call&) { return App::name(); });
    function("version", [](const Call&) { return App::version(); });
    function("identifier", [](const Call&) { return Value(App::identifier()); });
    function("resources_path", [](const Call&) { return Value(App::resources_path()); });
    // shared_from_this hands out the static dictionary itself, so by-name callers share it with
    // typed callers of App::states.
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
    // The call goes through whatever shared answers for the receiver, the module or an including
    // object, and then asks it for its delegate.
    function("delegate", [](const Call& call) {
        return call.self.send(Symbol("shared")).send(Symbol("delegate"));
    });
}

void registerPersistence(runtime::Runtime& rt)
{
    auto& store = rt.defineModule("Cushion::Persistence");
    // The alias follows the same rule as App's: it is set only if Persistence is not already a
    // constant.
    if (!rt.constant("Persistence"))
        rt.setConstant("Persistence", store.self());
    // Unlike App's helper, this one defines class methods only, so including Persistence adds no
    // functions to a class.
    auto function = [&store](std::initializer_list<const char*> names, runtime::MethodFunction fn) {
        for (const char* name : names)
            store.defineClassMethod(Symbol(name), fn);
    };
    function({"app_key"}, [](const Call&) { return Value(Persistence::shared().app_key()); });
    // This is the same standard defaults object that user_cache returns, but without the
    // deprecation mark.
    function({"storage"}, [](const Call&) { return platform::UserDefaultsObject::standard(); });
    function({"storage_key", "storage_key:"}, [](const Call& call) {
        call.expectArguments(1);
        return Value(Persistence::shared().storage_key(call.args[0]));
    });
    function({"[]=", "[]=:"}, [](const Call& call) {
        call.expectArguments(2);
        return Value(Persistence::shared().set(call.args[0], call.args[1]));
    });
    function({"[]", "[]:"}, [](const Call& call) {
        call.expectArguments(1);
        return Persistence::shared().get(call.args[0]);
    });
    function({"merge", "merge:"}, [](const Call& call) {
        call.expectArguments(1);
        // The dictionary becomes a list of key-value pairs in its iteration order before being
        // merged into the store.
        std::vector<std::pair<Value, Value>> entries;
        for (const auto& entry : call.args[0].asDictionary())
            entries.emplace_back(entry.key, entry.value);
        return Value(Persistence::shared().merge(entries));
    });
    function({"delete", "delete:"}, [](const Call& call) {
        call.expectArguments(1);
        return Persistence::shared().remove(call.args[0]);
    });
    function({"all"}, [](const Call&) { return Persistence::shared().all(); });
}

} // namespace qw::conveniences
