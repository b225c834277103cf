/*
 * Tests colour conversions and operations: integer, channel list, hex, CSS and system names, text
 * descriptions, and mixing, overlay and inversion. Each conversion is checked against one shared
 * case table, so every form of a colour must agree with the others. The last test registers the
 * library and reaches the same operations by name on platform colour values, including how a
 * non-colour operand is converted or refused.
 */
#include <gtest/gtest.h>

#include "lib/conveniences/ColourOperations.h"
#include "lib/conveniences/ColourValues.h"
#include "lib/conveniences/Registration.h"
#include "platform/classes/PlatformValues.h"
#include "runtime/List.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"

using namespace qw::conveniences;
using qw::runtime::Symbol;
using qw::runtime::Value;

namespace {

// Takes red, green and blue as 0-255 byte values and alpha as a 0-1 fraction.
Colour bytes(double r, double g, double b, double a = 1)
{
    return Colour::from_bytes(r, g, b, a);
}

} // namespace

TEST(ColourOperations, IntegerListHexAndNames)
{
    struct Case {
        Colour colour;
        std::int64_t integer;
        const char* hex;
        const char* css;
        const char* text;
    };
    // Channels round to the nearest byte, so 0.5 × 255 = 127.5 becomes 0x80 and Colour(0.5, 0.5,
    // 0.5) gives 0x808080. A name or description appears only when some table entry matches, and
    // alpha below one is appended as a call argument.
    const Case cases[] = {
        {bytes(240, 248, 255), 0xF0F8FF, "#f0f8ff", "aliceblue", ":aliceblue.nscolor"},
        {bytes(240, 248, 255, 0.5), 0xF0F8FF, "#f0f8ff", "aliceblue", ":aliceblue.nscolor(0.5)"},
        {bytes(1, 2, 3), 0x010203, "#010203", nullptr, "'#010203'.nscolor"},
        {bytes(0, 255, 255), 0x00FFFF, "#00ffff", "cyan", "NSColor.cyanColor"},
        {Colour(0.5, 0.5, 0.5), 0x808080, "#808080", "gray", nullptr},
        // Components outside 0-1 are clamped per channel instead of spilling over.
        {Colour(1.2, -0.1, 0.5), 0xFF0080, "#ff0080", nullptr, "'#ff0080'.nscolor"},
        {Colour(-1, -1, -1), 0, "#000000", "black", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_i(c.colour), c.integer) << c.hex;
        EXPECT_EQ(hex(c.colour), c.hex);
        auto rgb = to_a(c.colour);
        // Shifting the three channels back together must rebuild the same integer.
        EXPECT_EQ((rgb[0] << 16) + (rgb[1] << 8) + rgb[2], c.integer) << c.hex;
        // A colour with no matching CSS entry answers no name.
        EXPECT_EQ(css_name(c.colour).value_or(""), c.css ? c.css : "") << c.hex;
        if (c.text) {
            EXPECT_EQ(description(c.colour), c.text);
        }
    }
    Colour black = *system_colour("blackColor");
    EXPECT_EQ(system_name(black).value_or(""), "blackColor");
    EXPECT_EQ(description(black), "NSColor.blackColor");
    // A system colour with reduced alpha is described as the system colour plus an alpha call.
    EXPECT_EQ(description(black.with_alpha(0.5)), "NSColor.blackColor.colorWithAlphaComponent(0.5)");
    // textColor is reported under the name blackColor.
    EXPECT_EQ(system_name(*system_colour("textColor")).value_or(""), "blackColor");
}

TEST(ColourOperations, MixOverlayAndInvert)
{
    Colour red(1, 0, 0), blue(0, 0, 1), white(1, 1, 1);
    // Equal weights average each channel, so red and blue give (0.5, 0, 0.5).
    EXPECT_EQ(mix(red, blue), Colour(0.5, 0, 0.5, 1));
    // Weights above one or below zero clamp to whichever end colour they pass.
    EXPECT_EQ(mix_with(red, blue, 2), blue);
    EXPECT_EQ(mix_with(red, blue, -1), red);
    // Mixing two fully transparent colours gives the system clear colour.
    EXPECT_EQ(mix_with(red.with_alpha(0), blue.with_alpha(0), 0.3), *system_colour("clearColor"));
    // Different opacities go through the weighted mix even at the ends.
    EXPECT_EQ(mix_with(red, blue.with_alpha(0.5), 0).alpha(), 1.0);
    EXPECT_EQ(mix_with(red, blue.with_alpha(0.5), 1).alpha(), 0.5);
    // Opaque white as the first operand hides the second completely.
    EXPECT_EQ(overlay(white, Colour(0.3, 0.6, 0.9)), white);
    // A fully transparent second operand leaves the first unchanged, alpha included.
    EXPECT_EQ(overlay(Colour(0.2, 0.2, 0.2, 0.4), blue.with_alpha(0)), Colour(0.2, 0.2, 0.2, 0.4));
    EXPECT_EQ(invert(white), Colour(0, 0, 0));
    // Inversion flips the colour channels but keeps alpha.
    EXPECT_EQ(invert(white.with_alpha(0.3)).alpha(), 0.3);
}

TEST(ColourOperations, ByNameOnColoursAndColourValues)
{
    registerLibrary();
    auto value = [](Colour c) { return qw::platform::colourValue(c); };
    Value red = value(Colour(1, 0, 0)), blue = value(Colour(0, 0, 1));
    // `+` on colour values mixes them at equal weight.
    EXPECT_EQ(*qw::platform::colourFrom(red.send(Symbol("+"), {blue})), Colour(0.5, 0, 0.5));
    // The mix's ends answer one of the two colours itself.
    EXPECT_TRUE(red.send(Symbol("mix_with:"), {blue, 2}).identical(blue));
    EXPECT_TRUE(red.send(Symbol("mix_with:"), {blue, -1}).identical(red));
    // A symbol operand is turned into a colour by its name before mixing.
    EXPECT_EQ(*qw::platform::colourFrom(red.send(Symbol("+"), {Value::symbol("blue")})), Colour(0.5, 0, 0.5));
    try {
        // A list operand is sent nscolor, which the list does not answer here, so the mix fails
        // with NoMethodError.
        red.send(Symbol("+"), {Value::list({0, 0, 255})});
        ADD_FAILURE();
    } catch (const qw::runtime::NoMethodError& e) {
        EXPECT_EQ(e.message(), "undefined method `nscolor' for [0, 0, 255]:Array");
    }
    Value alice = value(Colour::from_bytes(240, 248, 255, 0.25));
    EXPECT_EQ(alice.send(Symbol("to_s")), Value(":aliceblue.nscolor(0.25)"));
    EXPECT_EQ(alice.send(Symbol("css_name")), Value::symbol("aliceblue"));
    EXPECT_EQ(alice.send(Symbol("to_a")), Value::list({240, 248, 255}));
    EXPECT_EQ(alice.send(Symbol("hex")), Value("#f0f8ff"));
    // A colour that matches no system entry answers nil.
    EXPECT_EQ(alice.send(Symbol("system_name")), Value());
    // 0.5 rounds to 0x80 in the red byte, giving 0x800000.
    EXPECT_EQ(value(Colour(0.5, 0, 0)).send(Symbol("to_i")), Value(0x800000));
    EXPECT_EQ(red.send(Symbol("invert")).send(Symbol("to_a")), Value::list({0, 255, 255}));
}
