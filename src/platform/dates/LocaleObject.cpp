/*
 * Exposes Locale values to the runtime as objects of the class NSLocale. localeValue wraps a copy
 * of a locale in a new LocaleObject. registerLocaleClass defines NSLocale under NSObject, with a
 * class method answering the current locale and an instance method answering a locale's
 * identifier.
 */
#include "platform/dates/LocaleObject.h"

#include <memory>

#include "platform/foundation/PlatformClasses.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::platform {

using runtime::Call;
using runtime::Value;

LocaleObject::LocaleObject(Locale l) : runtime::Object(platformClass("NSLocale")), locale(std::move(l)) {}

Value localeValue(const Locale& locale)
{
    return Value(std::make_shared<LocaleObject>(locale));
}

void registerLocaleClass()
{
    auto& rt = runtime::Runtime::instance();
    auto& locale = rt.defineClass("NSLocale", &rt.classNamed("NSObject"));
    locale.defineClassMethod("currentLocale", [](const Call&) { return localeValue(Locale::current()); });
    locale.define("localeIdentifier", [](const Call& c) { return Value(c.selfAs<LocaleObject>().locale.identifier()); });
}

} // namespace qw::platform
