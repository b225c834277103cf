/*
 * Backs the Cushion module for the program. moduleObject builds the module and its constants once,
 * and the settings accessors and version go through it, so the first call of any of them defines
 * the module. The debug and weak-callback settings live in the one SETTINGS dictionary as the
 * program stored them. The remaining functions keep no state: device colours, the retina test,
 * localized text, logging and random identifiers.
 */
#include "lib/conveniences/Cushion.h"

#include <array>
#include <random>

#include "platform/foundation/Log.h"
#include "runtime/Dictionary.h"
#include "runtime/Module.h"
#include "runtime/Runtime.h"

namespace qw::conveniences {

runtime::Module& Cushion::moduleObject()
{
    // The function-local static runs this once per process. SETTINGS, VERSION, CU and Device are
    // kept when already defined, while MIN_TOOLCHAIN_VERSION is always overwritten.
    static runtime::Module& module = [] () -> runtime::Module& {
        auto& rt = runtime::Runtime::instance();
        runtime::Module& m = rt.defineModule("Cushion");
        if (!m.constant("SETTINGS"))
            m.setConstant("SETTINGS", Value::dictionary());
        if (!m.constant("VERSION"))
            m.setConstant("VERSION", Value(VERSION));
        m.setConstant("MIN_TOOLCHAIN_VERSION", Value(MIN_TOOLCHAIN_VERSION));
        if (!rt.constant("CU"))
            rt.setConstant("CU", m.self());
        runtime::Module& device = rt.defineModule("Cushion::Device");
        rt.defineModule("Cushion::Device::Screen");
        if (!rt.constant("Device"))
            rt.setConstant("Device", device.self());
        return m;
    }();
    return module;
}

runtime::Dictionary& Cushion::settings()
{
    return moduleObject().constant("SETTINGS")->asDictionary();
}

Value Cushion::set_debug(const Value& value)
{
    settings().set(Value::symbol("debug"), value);
    return value;
}

Value Cushion::debug()
{
    const Value* stored = settings().find(Value::symbol("debug"));
    return stored ? *stored : Value();
}

Value Cushion::set_use_weak_callbacks(const Value& value)
{
    settings().set(Value::symbol("use_weak_callbacks"), value);
    return value;
}

Value Cushion::use_weak_callbacks()
{
    const Value* stored = settings().find(Value::symbol("use_weak_callbacks"));
    return stored ? *stored : Value();
}

std::string Cushion::version()
{
    return moduleObject().constant("VERSION")->toText();
}

platform::Colour Cushion::rgb_color(double red, double green, double blue)
{
    return rgba_color(red, green, blue, 1);
}

platform::Colour Cushion::rgba_color(double red, double green, double blue, double alpha)
{
    // Only alphas above 1.0 are rescaled, so 1.0 stays opaque and 200 becomes about 0.78.
    if (alpha > 1.0)
        alpha /= 255.0;
    return platform::Colour::device(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

bool Cushion::retina(std::optional<double> backingScaleFactor)
{
    // An empty optional compares unequal to 2.0, so no factor gives false, and 3.0 is false too.
    return backingScaleFactor == 2.0;
}

bool Cushion::retina()
{
    return retina(std::nullopt);
}

std::string Cushion::localized_string(std::string_view key, const Value& value)
{
    // A number or other non-text value is answered as its text rather than as the key.
    if (value.isNil() || (value.isText() && value.asText().empty()))
        return std::string(key);
    return value.toText();
}

Value Cushion::p(const Value& value)
{
    platform::Log::write(value.inspect());
    return Value();
}

std::string Cushion::create_uuid()
{
    // Every identifier takes its bits from the system's entropy source.
    std::random_device entropy;
    std::array<uint8_t, 16> bytes;
    // Four 32-bit draws fill the 16 bytes, with the lowest byte of each draw first.
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t chunk = entropy();
        for (size_t j = 0; j < 4; ++j)
            bytes[i + j] = static_cast<uint8_t>(chunk >> (8 * j));
    }
    // Sets the version nibble to 4 and the top variant bits to binary 10, the random-UUID layout.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace qw::conveniences
