#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Colour.h"
#include "runtime/Value.h"

namespace qw::runtime {
class Module;
}

namespace qw::conveniences {

using runtime::Value;

// The first convenience library's module (Cushion, also named CU unless the program
// named CU first): its settings, version and module functions. The settings are one
// process-wide dictionary (SETTINGS) that belongs to the main thread.
class Cushion {
public:
    static constexpr std::string_view VERSION = "1.4.2";
    static constexpr std::string_view MIN_TOOLCHAIN_VERSION = "3.2";

    // The module, made with its constants on first use.
    static runtime::Module& moduleObject();
    // The SETTINGS dictionary (keys :debug and :use_weak_callbacks).
    static runtime::Dictionary& settings();

    // The setters store the value as given and answer it; the readers answer what is
    // stored (nil until set).
    static Value set_debug(const Value& value);
    static Value debug();
    static Value set_use_weak_callbacks(const Value& value);
    static Value use_weak_callbacks();
    // The module's VERSION constant.
    static std::string version();

    // Device colours from components out of 255. An alpha above 1.0 is out of 255 too,
    // so 1 is opaque and 128 is 128/255; nothing is clamped.
    static platform::Colour rgb_color(double red, double green, double blue);
    static platform::Colour rgba_color(double red, double green, double blue, double alpha);

    // Whether a screen with this backing scale factor is a retina screen: exactly 2.0;
    // a screen without a scale factor is not.
    static bool retina(std::optional<double> backingScaleFactor);
    // The same for the main screen, taken at the call. The desktop's screens report no
    // backing scale factor, so none of them is a retina screen.
    static bool retina();

    // The localized text of a key. The program carries no strings tables, so this is the
    // value, or the key itself when the value is nil or empty.
    static std::string localized_string(std::string_view key, const Value& value = Value());
    // Writes the value's inspect text to the process log as it is; answers nil.
    static Value p(const Value& value);
    // A new random UUID as text: 36 characters, upper-case hexadecimal digits in groups of
    // 8, 4, 4, 4 and 12 separated by hyphens.
    static std::string create_uuid();
};

} // namespace qw::conveniences
