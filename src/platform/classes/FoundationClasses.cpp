/*
 * Registers the Foundation-style script classes NSIndexPath, NSSet, NSNotificationCenter and
 * NSUserDefaults, and adds key-value observing methods to NSObject. Each class is defined with the
 * runtime's NSObject class as its parent. Its methods are lambdas that get the native object
 * behind self through selfAs, convert script arguments into native types, call the native object
 * and wrap the result back into a Value. Argument conversion failures become runtime
 * ArgumentErrors whose message shows the offending value or key.
 */
#include "platform/classes/ClassRegistrations.h"

#include <stdexcept>

#include "platform/foundation/IndexPath.h"
#include "platform/foundation/KeyValueObservable.h"
#include "platform/foundation/NotificationCenterObject.h"
#include "platform/foundation/NotificationObject.h"
#include "platform/foundation/UserDefaultsObject.h"
#include "platform/foundation/ValueJson.h"
#include "platform/foundation/ValueSet.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::platform {

using runtime::Call;
using runtime::Value;

namespace {

// Rejects any non-integer value with an ArgumentError that includes the value's inspect text, so a
// float or nil index fails before any native call is made.
std::int64_t integerArgument(const Value& v)
{
    if (!v.isInteger())
        throw runtime::ArgumentError("an index must be an integer, not " + v.inspect());
    return v.asInteger();
}

// Builds a new runtime list in the order of the input vector; an empty vector gives an empty list.
Value listOf(const std::vector<Value>& values)
{
    Value list = Value::list();
    for (const auto& v : values)
        list.asList().push(v);
    return list;
}

void registerIndexPath(runtime::Runtime& rt)
{
    auto& path = rt.defineClass("NSIndexPath", &rt.classNamed("NSObject"));
    // The first argument must be a list, and each element goes through integerArgument, so one bad
    // element aborts the whole call before any IndexPath is made; for example [0, 2] gives a path
    // of length 2.
    path.defineClassMethod("indexPathWithIndexes:", [](const Call& call) {
        call.expectArguments(1, 2);
        std::vector<std::int64_t> indexes;
        for (const auto& v : call.args[0].asList())
            indexes.push_back(integerArgument(v));
        return Value(IndexPath::make(std::move(indexes)));
    });
    path.defineClassMethod("indexPathWithIndex:", [](const Call& call) {
        call.expectArguments(1);
        return Value(IndexPath::make({integerArgument(call.args[0])}));
    });
    path.define("length", [](const Call& call) { return Value(call.selfAs<IndexPath>().length()); });
    path.define("indexAtPosition:", [](const Call& call) {
        call.expectArguments(1);
        // The position is only checked for being an integer here; index_at_position decides what
        // happens when it is out of range.
        return Value(call.selfAs<IndexPath>().index_at_position(integerArgument(call.args[0])));
    });
    path.define("to_a", [](const Call& call) {
        std::vector<Value> indexes;
        // Copies each index into a fresh list, so changing the returned list from a script does
        // not touch the path.
        for (std::int64_t i : call.selfAs<IndexPath>().to_a())
            indexes.emplace_back(i);
        return listOf(indexes);
    });
}

void registerSet(runtime::Runtime& rt)
{
    auto& set = rt.defineClass("NSSet", &rt.classNamed("NSObject"));
    set.defineClassMethod("setWithArray:", [](const Call& call) {
        call.expectArguments(1);
        // The argument must be a list; its elements are passed in order to ValueSet::make, which
        // decides how duplicates are handled.
        const auto& list = call.args[0].asList();
        return Value(ValueSet::make(std::vector<Value>(list.begin(), list.end())));
    });
    set.define("count", [](const Call& call) { return Value(call.selfAs<ValueSet>().count()); });
    set.define("allObjects", [](const Call& call) { return listOf(call.selfAs<ValueSet>().all_objects()); });
    set.define("containsObject:", [](const Call& call) {
        call.expectArguments(1);
        return Value(call.selfAs<ValueSet>().contains(call.args[0]));
    });
}

void registerNotificationCenter(runtime::Runtime& rt)
{
    auto& center = rt.defineClass("NSNotificationCenter", &rt.classNamed("NSObject"));
    center.defineClassMethod("defaultCenter", [](const Call&) { return NotificationCenterObject::default_center(); });
    // Block observers always run on the main thread: the queue is not consulted.
    center.define("addObserverForName:object:queue:usingBlock:", [](const Call& call) {
        // The block can come either as a fourth argument or as the block attached to the call, and
        // the explicit argument takes precedence; a falsy block raises an ArgumentError.
        call.expectArguments(3, 4);
        Value block = call.args.size() > 3 ? call.args[3] : call.block;
        if (!block.truthy())
            throw runtime::ArgumentError("no block given");
        auto& c = call.selfAs<NotificationCenterObject>().center;
        std::optional<std::string> name;
        // A falsy name such as nil leaves the optional empty rather than converting nil to text.
        if (call.args[0].truthy())
            name = call.args[0].toText();
        // The block Value is captured by copy into the callback, and each notification is turned
        // into a script value with notificationValue before the block is called.
        auto id = c.add_observer(name, call.args[1], [block](const Notification& n) { block.call({notificationValue(n)}); });
        // The returned token holds the center and the observer id, which is what removeObserver:
        // needs to unregister the callback.
        return Value(std::make_shared<NotificationObserverObject>(c, id));
    });
    center.define("removeObserver:", [](const Call& call) {
        call.expectArguments(1);
        // An argument that is not an observer token is ignored and the call still returns nil.
        if (auto observer = call.args[0].pointerAs<NotificationObserverObject>())
            observer->center.remove_observer(observer->id);
        return Value();
    });
    center.define("postNotificationName:object:userInfo:", [](const Call& call) {
        call.expectArguments(1, 3);
        // When they are missing, the object and userInfo arguments default to nil.
        call.selfAs<NotificationCenterObject>().center.post(call.args[0].toText(), call.args.size() > 1 ? call.args[1] : Value(),
                                                           call.args.size() > 2 ? call.args[2] : Value());
        return Value();
    });
}

void registerUserDefaults(runtime::Runtime& rt)
{
    auto& defaults = rt.defineClass("NSUserDefaults", &rt.classNamed("NSObject"));
    defaults.defineClassMethod("standardUserDefaults", [](const Call&) { return UserDefaultsObject::standard(); });
    // Shared helper that gives each method the native UserDefaults behind self.
    auto of = [](const Call& call) -> UserDefaults& { return call.selfAs<UserDefaultsObject>().defaults; };
    defaults.define("objectForKey:", [of](const Call& call) {
        call.expectArguments(1);
        return of(call).value(call.args[0].toText());
    });
    defaults.define("setObject:forKey:", [of](const Call& call) {
        call.expectArguments(2);
        // The key is converted before the try block so that the error message can name it.
        std::string key = call.args[1].toText();
        try {
            of(call).set_value(key, call.args[0]);
        } catch (const std::invalid_argument& e) {
            // An invalid_argument from set_value becomes a script ArgumentError with the key
            // appended, for example: ... under the key "volume".
            throw runtime::ArgumentError(std::string(e.what()) + " under the key \"" + key + "\"");
        }
        return Value();
    });
    defaults.define("removeObjectForKey:", [of](const Call& call) {
        call.expectArguments(1);
        of(call).remove(call.args[0].toText());
        return Value();
    });
    defaults.define("synchronize", [of](const Call& call) { return Value(of(call).synchronize()); });
    defaults.define("dictionaryRepresentation", [of](const Call& call) {
        // The stored entries are JSON, so they are converted back into script values before being
        // returned.
        return ValueJson::from_json(of(call).entries());
    });
}

// Key-value observing by name: any object that announces changes takes observers.
void registerKeyValueObserving(runtime::Runtime& rt)
{
    // These names are exposed as runtime constants so scripts can read change dictionaries and
    // build observing options.
    rt.setConstant("NSKeyValueChangeKindKey", Value(change_kind_key));
    rt.setConstant("NSKeyValueChangeNewKey", Value(change_new_key));
    rt.setConstant("NSKeyValueChangeOldKey", Value(change_old_key));
    rt.setConstant("NSKeyValueChangeIndexesKey", Value(change_indexes_key));
    rt.setConstant("NSKeyValueChangeSetting", Value(static_cast<int>(KeyValueChange::setting)));
    rt.setConstant("NSKeyValueChangeInsertion", Value(static_cast<int>(KeyValueChange::insertion)));
    rt.setConstant("NSKeyValueChangeRemoval", Value(static_cast<int>(KeyValueChange::removal)));
    rt.setConstant("NSKeyValueChangeReplacement", Value(static_cast<int>(KeyValueChange::replacement)));
    rt.setConstant("NSKeyValueObservingOptionNew", Value(static_cast<int>(observe_new)));
    rt.setConstant("NSKeyValueObservingOptionOld", Value(static_cast<int>(observe_old)));

    auto observable = [](const Call& call, const std::string& keyPath) -> KeyValueObservable& {
        // Only objects whose native type derives from KeyValueObservable qualify; any other object
        // gets an ArgumentError that names its class and the key path.
        auto* o = dynamic_cast<KeyValueObservable*>(&call.self.asObject());
        if (!o)
            throw runtime::ArgumentError(call.self.classOf().name() + " does not announce changes of the key path \"" +
                                         keyPath + "\"");
        return *o;
    };
    auto& object = rt.classNamed("NSObject");
    object.define("addObserver:forKeyPath:options:context:", [observable](const Call& call) {
        call.expectArguments(2, 4);
        std::string keyPath = call.args[1].toText();
        // A missing or falsy options argument means 0; otherwise the integer is passed on
        // unchanged.
        int options = call.args.size() > 2 && call.args[2].truthy() ? static_cast<int>(call.args[2].asInteger()) : 0;
        // The context argument defaults to nil when it is omitted.
        observable(call, keyPath).add_observer(call.args[0], keyPath, options, call.args.size() > 3 ? call.args[3] : Value());
        return Value();
    });
    object.define("removeObserver:forKeyPath:", [observable](const Call& call) {
        call.expectArguments(2);
        std::string keyPath = call.args[1].toText();
        observable(call, keyPath).remove_observer(call.args[0], keyPath);
        return Value();
    });
}

} // namespace

void registerFoundationClasses()
{
    auto& rt = runtime::Runtime::instance();
    registerIndexPath(rt);
    registerSet(rt);
    registerNotificationCenter(rt);
    registerUserDefaults(rt);
    registerKeyValueObserving(rt);
}

} // namespace qw::platform
