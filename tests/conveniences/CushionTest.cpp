/*
 * Tests the Cushion module: its settings store, version constants and short alias, colours built
 * from 0-255 components, UUIDs, localized text fallbacks, printing, and the retina check, plus the
 * constants that library registration defines. Settings live in one shared dictionary, so the
 * settings test clears it before and after use.
 */
#include <gtest/gtest.h>

#include <regex>

#include "common/LogCapture.h"
#include "lib/conveniences/Cushion.h"
#include "lib/conveniences/Registration.h"
#include "runtime/Module.h"
#include "runtime/Runtime.h"

using namespace qw::conveniences;
using qw::platform::Colour;

TEST(Cushion, SettingsAreStoredAsGiven)
{
    // Starts from an empty store, so unset settings read as nil.
    Cushion::settings().clear();
    EXPECT_TRUE(Cushion::debug().isNil());
    // The setter returns the value it stored.
    EXPECT_EQ(Cushion::set_debug(Value(false)), Value(false));
    EXPECT_EQ(Cushion::debug(), Value(false));
    Cushion::set_debug(Value(true));
    EXPECT_EQ(Cushion::debug(), Value(true));
    EXPECT_TRUE(Cushion::use_weak_callbacks().isNil());
    // Values are kept as given, so a text stays a text rather than becoming true.
    Cushion::set_use_weak_callbacks(Value("yes"));
    EXPECT_EQ(Cushion::use_weak_callbacks(), Value("yes"));
    Cushion::settings().clear();
}

TEST(Cushion, ModuleVersionAndShortName)
{
    auto& rt = qw::runtime::Runtime::instance();
    EXPECT_EQ(Cushion::version(), "1.4.2");
    // CU is the identical module object, not a copy.
    EXPECT_TRUE(rt.constant("CU")->identical(Cushion::moduleObject().self()));
    EXPECT_EQ(rt.constant("Cushion::MIN_TOOLCHAIN_VERSION"), Value("3.2"));
    EXPECT_TRUE(rt.constant("Cushion::SETTINGS")->isDictionary());
    EXPECT_TRUE(rt.constant("Device::Screen").has_value());
}

TEST(Cushion, ColoursFromComponentsOutOf255)
{
    EXPECT_EQ(Cushion::rgb_color(255, 0, 0), Colour::device(1, 0, 0, 1));
    // Alpha up to one is taken as a fraction, and larger values are divided by 255: 128 becomes
    // 128 / 255, and 1.5 becomes 1.5 / 255.
    EXPECT_EQ(Cushion::rgba_color(0, 0, 0, 0.5).alpha(), 0.5);
    EXPECT_DOUBLE_EQ(Cushion::rgba_color(0, 0, 0, 128).alpha(), 128 / 255.0);
    EXPECT_EQ(Cushion::rgba_color(0, 0, 0, 1).alpha(), 1.0);
    EXPECT_DOUBLE_EQ(Cushion::rgba_color(0, 0, 0, 1.5).alpha(), 1.5 / 255.0);
    // Colour components are not clamped, so 300 gives red above one.
    EXPECT_DOUBLE_EQ(Cushion::rgba_color(300, 0, 0, 1).red(), 300 / 255.0);
}

TEST(Cushion, UuidsLocalizedTextsAndPrinting)
{
    std::string a = Cushion::create_uuid();
    std::string b = Cushion::create_uuid();
    EXPECT_NE(a, b);
    // Uppercase hex in version-4 layout, with the variant digit 8, 9, A or B.
    EXPECT_TRUE(std::regex_match(a, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"))) << a;

    EXPECT_EQ(Cushion::localized_string("missing.key", Value("Fallback")), "Fallback");
    EXPECT_EQ(Cushion::localized_string("missing.key"), "missing.key");
    // An empty fallback is treated like none, so the key itself comes back.
    EXPECT_EQ(Cushion::localized_string("missing.key", Value("")), "missing.key");

    qw::platform::LogCapture capture;
    EXPECT_TRUE(Cushion::p(Value("50% %d")).isNil());
    // p answers nil and logs the inspected value, leaving format marks in the text unexpanded.
    EXPECT_EQ(capture.entries(), (std::vector<std::string>{Value("50% %d").inspect()}));
}

TEST(Cushion, RetinaIsExactlyTwice)
{
    // Only a scale of exactly 2.0 counts; no scale counts as false.
    EXPECT_TRUE(Cushion::retina(2.0));
    EXPECT_FALSE(Cushion::retina(1.0));
    EXPECT_FALSE(Cushion::retina(3.0));
    EXPECT_FALSE(Cushion::retina(std::nullopt));
    EXPECT_FALSE(Cushion::retina());
}

TEST(ConveniencesRegistration, NamesTheLibraryModules)
{
    // Registration defines these constants, including the JSON error under the CU alias.
    registerLibrary();
    auto& rt = qw::runtime::Runtime::instance();
    EXPECT_TRUE(rt.constant("CU::JSON::ParserError").has_value());
    EXPECT_EQ(rt.constant("Garnish::Version"), Value("1.5.0"));
    EXPECT_TRUE(rt.constant("GarnishNotFoundException").has_value());
    EXPECT_EQ(rt.constant("CU::VERSION"), Value("1.4.2"));
}
