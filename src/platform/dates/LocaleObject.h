#pragma once

#include "platform/dates/Locale.h"
#include "runtime/Object.h"

namespace qw::platform {

// A locale as an object of the class NSLocale: `localeIdentifier` answers its identifier.
class LocaleObject final : public runtime::Object {
public:
    explicit LocaleObject(Locale locale);
    Locale locale;
    std::string toText() const override { return locale.identifier(); }
};

runtime::Value localeValue(const Locale& locale);

// Registers NSLocale and its operations (part of the platform's registration).
void registerLocaleClass();

} // namespace qw::platform
