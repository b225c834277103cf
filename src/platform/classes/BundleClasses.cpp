/*
 * Exposes the platform Bundle to scripts as the class NSBundle, a subclass of NSObject. A
 * BundleObject holds a reference to a Bundle, and each operation reaches it from the receiver
 * through bundleOf and converts its answer to a runtime Value. Only the class method mainBundle
 * makes an instance, and it wraps Bundle::mainBundle().
 */
#include "platform/classes/ClassRegistrations.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/Bundle.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

namespace qw::platform {

using runtime::Call;
using runtime::Class;
using runtime::Value;

namespace {

class BundleObject final : public runtime::Object {
public:
    BundleObject(Class& cls, Bundle& b) : runtime::Object(cls), bundle(b) {}
    Bundle& bundle;
};

Bundle& bundleOf(const Call& c) { return c.selfAs<BundleObject>().bundle; }

} // namespace

void registerBundleClass()
{
    auto& rt = runtime::Runtime::instance();
    Class& cls = rt.defineClass("NSBundle", &rt.classNamed("NSObject"));
    cls.defineClassMethod("mainBundle", [](const Call&) {
        // A function-local static, so it is built on the first call and every later call answers
        // the same object. The class is looked up by name inside the lambda rather than captured.
        static auto main = std::make_shared<BundleObject>(runtime::Runtime::instance().classNamed("NSBundle"),
                                                          Bundle::mainBundle());
        return Value(std::static_pointer_cast<runtime::Object>(main));
    });
    cls.define("resourcePath", [](const Call& c) { return Value(bundleOf(c).resourcePath().string()); });
    cls.define("bundleURL", [](const Call& c) { return Value(bundleOf(c).bundleURL()); });
    cls.define("bundleIdentifier", [](const Call& c) { return Value(bundleOf(c).bundleIdentifier()); });
    cls.define("infoDictionary", [](const Call& c) { return bundleOf(c).infoDictionary(); });
    cls.define("objectForInfoDictionaryKey:", [](const Call& c) {
        c.expectArguments(1);
        return bundleOf(c).objectForInfoDictionaryKey(textFrom(c.arg(0)));
    });
    cls.define("pathForResource:ofType:", [](const Call& c) {
        c.expectArguments(2);
        // A nil type becomes an empty text. A resource that is not found answers nil, not an empty
        // path.
        auto path = bundleOf(c).pathForResource(textFrom(c.arg(0)), c.arg(1).isNil() ? "" : textFrom(c.arg(1)));
        return path ? Value(path->string()) : Value();
    });
}

} // namespace qw::platform
