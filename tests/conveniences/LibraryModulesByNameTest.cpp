/*
 * Tests the convenience modules as the runtime sees them by name: the "CU" constant for Cushion
 * settings and helper functions, the Device screen, the string helpers mixed into texts and
 * symbols, and the Garnish warning log. Each test fetches its constant through a helper that
 * registers the library first, so any test can run alone. Most checks are tables of a method name,
 * arguments and an expected value, sent through the runtime's dynamic send. Log output is read
 * back through LogCapture. Method names ending in ":" are sent as separate names and, in these
 * cases, answer the same as their plain forms.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lib/conveniences/ColourValues.h"
#include "lib/conveniences/Cushion.h"
#include "lib/conveniences/GarnishLog.h"
#include "lib/conveniences/GarnishNotFoundException.h"
#include "lib/conveniences/Registration.h"
#include "platform/classes/PlatformValues.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"

using namespace qw::conveniences;
using qw::platform::Colour;
using qw::platform::colourValue;
using qw::platform::LogCapture;
using qw::runtime::Symbol;

namespace {

Value constant(const char* name)
{
    // Registers before every lookup so the named constant exists whichever test runs first. The
    // pointer is dereferenced without a check, so the name must be registered.
    registerLibrary();
    return *qw::runtime::Runtime::instance().constant(name);
}

} // namespace

TEST(CushionByName, SettingsVersionAndFunctions)
{
    Value cu = constant("CU");
    // Settings are process-wide. Clearing first makes debug? start out nil, and clearing again
    // afterwards keeps the false weak-callbacks value out of later tests.
    Cushion::settings().clear();
    EXPECT_TRUE(cu.send("debug?").isNil());
    // A setter answers the value it was given.
    EXPECT_EQ(cu.send("debug=", {Value("on")}), Value("on"));
    EXPECT_EQ(cu.send("debug?"), Value("on"));
    EXPECT_EQ(cu.send("use_weak_callbacks=:", {Value(false)}), Value(false));
    EXPECT_EQ(cu.send("use_weak_callbacks?"), Value(false));
    // The setting sent by name is the same one the C++ accessor reads.
    EXPECT_EQ(Cushion::use_weak_callbacks(), Value(false));
    Cushion::settings().clear();
    EXPECT_EQ(cu.send("version"), Value("1.4.2"));

    struct Case {
        const char* name;
        std::vector<Value> args;
        Value expected;
    };
    // Components given out of 255 are divided by 255: 51.0 gives 0.2 and an alpha of 128 gives
    // 128/255, while an alpha of 0.5 stays 0.5. An unknown localization key answers the fallback
    // when one is given, and otherwise the key itself.
    const std::vector<Case> cases = {
        {"rgb_color", {255, 0, 0}, colourValue(Colour::device(1, 0, 0, 1))},
        {"rgb_color:", {0, 51.0, 255}, colourValue(Colour::device(0, 0.2, 1, 1))},
        {"rgba_color", {0, 0, 0, 128}, colourValue(Colour::device(0, 0, 0, 128 / 255.0))},
        {"rgba_color:", {0, 0, 0, 0.5}, colourValue(Colour::device(0, 0, 0, 0.5))},
        {"localized_string", {"missing.key", "Fallback"}, Value("Fallback")},
        {"localized_string:", {"missing.key"}, Value("missing.key")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cu.send(Symbol(c.name), qw::runtime::Args(c.args.data(), c.args.size())), c.expected) << c.name;
    // An uppercase hexadecimal UUID in groups of 8, 4, 4, 4 and 12 digits.
    EXPECT_TRUE(std::regex_match(cu.send("create_uuid").asText(), std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")));
    LogCapture capture;
    EXPECT_TRUE(cu.send("p", {Value("50% %d")}).isNil());
    // p logs the inspected, quoted form, and the percent signs reach the log unchanged rather than
    // being read as format directives.
    EXPECT_EQ(capture.entries(), (std::vector<std::string>{"\"50% %d\""}));
    // Two components are too few for rgb_color.
    EXPECT_THROW(cu.send("rgb_color", {1, 2}), qw::runtime::ArgumentError);

    // In a class that includes the module the functions are private; the version is not.
    auto& rt = qw::runtime::Runtime::instance();
    auto& including = rt.defineClass("CushionUser");
    including.include(rt.moduleNamed("Cushion"));
    Value user = including.newInstance();
    EXPECT_EQ(user.send("version"), Value("1.4.2"));
    // public_send refuses the private function and raises NoMethodError, while __send__ below
    // still reaches it.
    EXPECT_THROW(user.send("public_send", {Value::symbol("create_uuid")}), qw::runtime::NoMethodError);
    EXPECT_EQ(user.send("__send__", {Value::symbol("rgb_color"), 255, 255, 255}), colourValue(Colour::device(1, 1, 1, 1)));
}

TEST(CushionByName, RetinaScreens)
{
    Value device = constant("Device");
    Value screen = constant("Cushion::Device::Screen");
    // Device.screen answers the very same object as the Cushion::Device::Screen constant.
    EXPECT_TRUE(device.send("screen").identical(screen));
    EXPECT_EQ(device.send("retina?"), Value(false));
    EXPECT_EQ(screen.send("retina?"), Value(false));
    // A screen that answers a backing scale factor of exactly 2.0 is one.
    auto& rt = qw::runtime::Runtime::instance();
    auto& scaled = rt.defineClass("ScaledTestScreen");
    // A test screen whose backingScaleFactor reads @factor, so each instance can answer a
    // different factor.
    scaled.define("backingScaleFactor", [](const qw::runtime::Call& call) { return call.self.send("@factor"); });
    scaled.define("@factor", [](const qw::runtime::Call& call) { return call.self.as<qw::runtime::Object>().instanceVariable(Symbol("@factor")); });
    // 2.0 and the integer 2 both count, while 1.0 and 3.0 do not, so the test is equality with 2,
    // not "at least 2".
    for (auto [factor, expected] : std::vector<std::pair<Value, bool>>{{2.0, true}, {2, true}, {1.0, false}, {3.0, false}}) {
        Value s = scaled.newInstance();
        s.as<qw::runtime::Object>().setInstanceVariable(Symbol("@factor"), factor);
        EXPECT_EQ(screen.send("retina?:", {s}), Value(expected)) << factor.inspect();
    }
    // A receiver that is only a text answers false rather than raising.
    EXPECT_EQ(screen.send("retina?", {Value("no screen")}), Value(false));
}

TEST(CushionByName, TextsAndSymbolsAnswerTheStringHelpers)
{
    // Called only so that the library is registered.
    constant("CU");
    struct Case {
        Value receiver;
        const char* name;
        std::vector<Value> args;
        Value expected;
    };
    // Escaping by default turns space, &, / and ? into escapes but keeps ~. The (4, true) form
    // leaves / and ? alone. A character the encoding lacks, such as € in ISO-8859-1, answers nil.
    // In "#80ff0000" the first pair is the opacity: 0x80 is 128 out of 255. Snake-case names map
    // to system colours: light_gray becomes lightGrayColor.
    const std::vector<Case> cases = {
        {Value("a b&c/d"), "to_url_encoded", {}, Value("a%20b%26c%2Fd")},
        {Value("?~"), "to_url_encoded:", {}, Value("%3F~")},
        {Value("a b/?"), "to_url_encoded", {4, true}, Value("a%20b/?")},
        {Value("é"), "to_url_encoded", {"ISO-8859-1"}, Value("%E9")},
        {Value("€"), "to_url_encoded", {"ISO-8859-1"}, Value()},
        {Value("a%20b"), "to_url_decoded", {Value(), true}, Value("a b")},
        {Value("%E9"), "to_url_decoded:", {"ISO-8859-1"}, Value("é")},
        {Value("abc"), "to_encoded_data", {}, Value("abc")},
        {Value("é"), "to_encoded_data:", {"UTF-16BE"}, Value(std::string("\x00\xE9", 2))},
        {Value("#f00"), "to_color", {}, colourValue(Colour::device(1, 0, 0, 1))},
        {Value("#80ff0000"), "to_color", {}, colourValue(Colour::device(1, 0, 0, 128 / 255.0))},
        {Value("blue"), "to_color", {}, colourValue(*system_colour("blueColor"))},
        {Value::symbol("light_gray"), "to_color", {}, colourValue(*system_colour("lightGrayColor"))},
        {Value::symbol("a b"), "to_url_encoded", {}, Value("a%20b")},
        // The inflector's own camelize answers texts before the mixed-in one.
        {Value("record_store/errors"), "camelize", {}, Value("RecordStore::Errors")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.receiver.send(Symbol(c.name), qw::runtime::Args(c.args.data(), c.args.size())), c.expected)
            << c.receiver.inspect() << " " << c.name;
    // A four-digit hex text, an empty text and non-hex digits are all refused.
    for (const char* bad : {"#fff0", "", "#ggg"})
        EXPECT_THROW(Value(bad).send("to_color"), qw::runtime::ArgumentError) << bad;
    auto& texts = qw::runtime::Runtime::instance().classNamed("String");
    // String counts as a subclass of the Cushion::String module, which is how texts answer these
    // helpers.
    EXPECT_TRUE(texts.isSubclassOf(qw::runtime::Runtime::instance().moduleNamed("Cushion::String")));
}

TEST(GarnishByName, LogSwitchesFlushAndLookup)
{
    Value garnish = constant("Garnish");
    LogCapture capture;
    // Outside a development build logging is off until switched on.
    EXPECT_EQ(GarnishLog("release").logging(), false);
    garnish.send("suppress?", {false});
    garnish.send("log?", {false});
    EXPECT_EQ(garnish.send("log?"), Value(false));
    EXPECT_EQ(garnish.send("suppress?"), Value(false));
    // With logging and suppression both off, log with an argument drops the text and answers the
    // module itself, and the stored log stays empty.
    EXPECT_TRUE(garnish.send("log", {Value("dropped")}).identical(garnish));
    EXPECT_TRUE(garnish.send("log").asList().empty());

    // The colon form of the setter answers nil.
    EXPECT_TRUE(garnish.send("suppress?:", {true}).isNil());
    EXPECT_EQ(garnish.send("suppress?"), Value(true));
    for (const char* text : {"a", "b", "a"})
        garnish.send("log:", {Value(text)});
    // While suppressed, messages are kept in order, duplicates included.
    EXPECT_EQ(garnish.send("log"), Value::list({"a", "b", "a"}));
    EXPECT_TRUE(garnish.send("flush_log").isNil());
    EXPECT_TRUE(garnish.send("flush_log:", {Value()}).isNil());
    // The first flush prints the stored messages once, under a heading, with the duplicate
    // dropped: a, b, a becomes a and b. The second flush finds nothing and prints nothing.
    EXPECT_EQ(capture.entries(), (std::vector<std::string>{"Garnish recorded the following warnings:\na\nb"}));
    capture.clear();

    garnish.send("suppress?", {false});
    EXPECT_TRUE(garnish.send("log?:", {true}).isNil());
    // With logging on and suppression off, log writes at once, and text with % or %s passes
    // through untouched.
    garnish.send("log", {Value("now 100%")});
    EXPECT_TRUE(garnish.send("stderr:", {Value("plain %s")}).isNil());
    EXPECT_EQ(capture.entries(), (std::vector<std::string>{"now 100%", "plain %s"}));
    garnish.send("log?", {false});
    EXPECT_EQ(garnish.send("log?"), Value(false));

    Value table = Value::dictionary({{Value::symbol("red"), 1}});
    Value aliases = Value::dictionary({{Value::symbol("crimson"), Value::symbol("red")}});
    // look_in finds a key in the table directly, or through the aliases: crimson maps to red, and
    // red maps to 1.
    EXPECT_EQ(garnish.send("look_in", {Value::symbol("red"), table}), Value(1));
    EXPECT_EQ(garnish.send("look_in:", {Value::symbol("crimson"), table, aliases}), Value(1));
    try {
        garnish.send("look_in", {Value::symbol("blue"), table, aliases});
        ADD_FAILURE() << "no exception";
    } catch (const GarnishNotFoundException& error) {
        // A key found in neither table raises GarnishNotFoundException, whose message is the key's
        // inspected form.
        EXPECT_STREQ(error.what(), ":blue");
    }
    // Suppression lives on the shared log, so it is reset here to keep later tests from inheriting
    // it.
    GarnishLog::shared().setSuppress(false);
}
