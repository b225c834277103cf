/*
 * Tests how lists, integers, names and hex texts become colours, and how the family of
 * colour-conversion methods answers when sent by name. A name is looked up in the system colour
 * table first and then in the CSS table, whose results are cached, so the cache size is checked
 * around lookups. Errors surface as NoMethodError from the runtime's arithmetic or as
 * GarnishNotFoundException for unknown names.
 */
#include <gtest/gtest.h>

#include "lib/conveniences/ColourValues.h"
#include "lib/conveniences/GarnishNotFoundException.h"
#include "lib/conveniences/Registration.h"
#include "platform/classes/PlatformValues.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"

using namespace qw::conveniences;

TEST(ColourValues, ListsDivideBy255AndTakeTheirOwnOpacityFirst)
{
    // Components are divided by 255, and alpha defaults to one.
    EXPECT_EQ(uicolor({255, 255, 255}), Colour(1, 1, 1, 1));
    EXPECT_EQ(uicolor({0, 0, 0}, 0.03), Colour(0, 0, 0, 0.03));
    EXPECT_DOUBLE_EQ(uicolor({128, 0, 0}).red(), 128 / 255.0);
    // A fourth list entry is the opacity and wins over the argument.
    EXPECT_EQ(uicolor({0, 0, 0, 0.5}, 0.9).alpha(), 0.5);
    Value withNil = Value::list({0, 0, 0, Value()});
    // A nil fourth entry falls back to the argument's opacity.
    EXPECT_EQ(uicolor(withNil.asList(), Value(0.9)).alpha(), 0.9);
    Value l = Value::list({1, 2, 3});
    EXPECT_EQ(*colour_of(l), uicolor({1, 2, 3}));
    EXPECT_EQ(colour_of(l)->alpha(), 1.0);
    // No clamping: 300 gives a red component above one.
    EXPECT_EQ(uicolor({300, 0, 0}).red(), 300 / 255.0);

    Value shortList = Value::list({1, 2});
    Value textual = Value::list({1, "2", 3});
    try {
        uicolor(shortList.asList());
        ADD_FAILURE();
    } catch (const qw::runtime::NoMethodError& e) {
        // A two-entry list leaves the third component nil, which is then sent `/` and raises.
        EXPECT_EQ(e.message(), "undefined method `/' for nil:NilClass");
    }
    // A text component also fails the division with NoMethodError.
    EXPECT_THROW(uicolor(textual.asList()), qw::runtime::NoMethodError);
}

TEST(ColourValues, IntegersUseTheirLow24Bits)
{
    // 0xFF8000 splits into 255, 128 and 0, so green is 128 / 255.
    Colour c = colour_from_integer(0xFF8000);
    EXPECT_EQ(c.red(), 1.0);
    EXPECT_DOUBLE_EQ(c.green(), 128 / 255.0);
    EXPECT_EQ(c.blue(), 0.0);
    // Bits above the low 24 are ignored, so 0x7F123456 reads as 0x123456.
    EXPECT_EQ(colour_from_integer(0x7F123456), colour_from_integer(0x123456));
    EXPECT_EQ(colour_from_integer(0x123456), uicolor({0x12, 0x34, 0x56}));
}

TEST(ColourValues, NamesComeFromTheSystemTableOrTheCachedColourTable)
{
    EXPECT_EQ(colour_from_name("green"), colour_from_integer(0x00FF00));
    EXPECT_EQ(colour_from_name("lime"), colour_from_name("green"));
    // green exists in both tables, and the system entry is the one answered.
    EXPECT_EQ(colour_from_name("green"), *system_colour("greenColor")) << "the system table answers first";
    EXPECT_EQ(colour_from_name("text_color"), *system_colour("textColor"));
    // system_control_color maps to the blueControlColor operation.
    EXPECT_EQ(colour_from_name("system_control_color"), *system_colour("blueControlColor"));

    size_t before = css_colors_cache_size();
    Colour alice = colour_from_name("aliceblue");
    EXPECT_EQ(alice, colour_from_integer(0xF0F8FF));
    // The first CSS lookup of a name adds one cache entry.
    EXPECT_EQ(css_colors_cache_size(), before + 1);
    EXPECT_EQ(colour_from_name("aliceblue", 0.5), alice.with_alpha(0.5));
    EXPECT_EQ(colour_from_name("aliceblue").alpha(), 1.0);
    // Repeat lookups, with or without opacity, reuse that entry, and a cached colour keeps alpha
    // 1.
    EXPECT_EQ(css_colors_cache_size(), before + 1);

    try {
        colour_from_name("grey");
        ADD_FAILURE();
    } catch (const GarnishNotFoundException& e) {
        // The exception message is the missing name written as a symbol.
        EXPECT_EQ(e.message(), ":grey");
    }
    EXPECT_EQ(css_colors().size(), 143u);
    EXPECT_EQ(nscolors().get(Value::symbol("dark_gray")), Value::symbol("darkGrayColor"));
}

TEST(ColourValues, TextsAreHexadecimalAfterTheMark)
{
    struct Case {
        const char* text;
        int64_t rgb;
    } cases[] = {{"#abc", 0xAABBCC}, {"#FF8000", 0xFF8000}, {"#", 0}, {"#zz", 0}, {"#12zz", 0x12},
                 {"#1234567", 0x234567}, {"#a\u00e9", 0xA}};
    for (const auto& c : cases)
        EXPECT_EQ(colour_from_text(c.text), colour_from_integer(c.rgb)) << c.text;
    EXPECT_EQ(colour_from_text("#abc", 0.25)->alpha(), 0.25);
    // A text without the leading mark is not a colour and answers nothing.
    EXPECT_FALSE(colour_from_text("no_such_image").has_value());
    EXPECT_FALSE(colour_of(Value("no_such_image")).has_value());
    // Without an opacity argument the colour keeps its own alpha.
    EXPECT_EQ(colour_with_opacity(Colour(1, 0, 0)), Colour(1, 0, 0));
    EXPECT_EQ(colour_with_opacity(Colour(1, 0, 0), 0.5).alpha(), 0.5);
}

TEST(ColourValues, TheFamilyAnswersByName)
{
    registerLibrary();
    auto colour = [](const Value& v) { return *qw::platform::colourFrom(v); };
    Value list = Value::list({255, 0, 0});
    EXPECT_EQ(colour(list.send("uicolor")), Colour(1, 0, 0, 1));
    EXPECT_EQ(colour(list.send("uicolor:", {0.5})).alpha(), 0.5);
    // cgcolor and skcolor produce the same colour from a list.
    EXPECT_EQ(colour(list.send("cgcolor")), colour(list.send("skcolor")));
    EXPECT_EQ(colour(Value(0xFF8000).send("nscolor")), colour_from_integer(0xFF8000));
    EXPECT_EQ(colour(Value::symbol("lime").send("nscolor", {0.2})), colour_from_integer(0x00FF00, 0.2));
    EXPECT_EQ(colour(Value("#abc").send("skcolor")), colour_from_integer(0xAABBCC));
    // nscolor on a text that is not a colour answers nil instead of raising.
    EXPECT_TRUE(Value("no_image").send("nscolor").isNil());
    Value red = list.send("uicolor");
    // nscolor on a colour value with an opacity argument replaces the alpha, and without one
    // returns the colour unchanged.
    EXPECT_EQ(colour(red.send("nscolor", {0.25})).alpha(), 0.25);
    EXPECT_EQ(colour(red.send("nscolor")), Colour(1, 0, 0, 1));

    Value nsColor = qw::runtime::Runtime::instance().classNamed("NSColor").self();
    // The NSColor class answers each system operation name with that table entry.
    EXPECT_EQ(colour(nsColor.send("textColor")), *system_colour("textColor"));
    EXPECT_EQ(colour(nsColor.send("graphiteControlColor")), *system_colour("graphiteControlColor"));
    EXPECT_EQ(colour(nsColor.send("whiteColor")), Colour::white());

    Value symbolClass = qw::runtime::Runtime::instance().classNamed("Symbol").self();
    EXPECT_EQ(symbolClass.send("css_colors").asDictionary().size(), 143u);
    EXPECT_EQ(symbolClass.send("nscolors").asDictionary().size(), 50u);
    // After the earlier lookups, lime is present in the CSS cache.
    EXPECT_TRUE(symbolClass.send("css_colors_cache").asDictionary().contains(Value::symbol("lime")));
}
