/*
 * Tests the C++ string helpers directly: URL escaping and unescaping in a chosen encoding, turning
 * texts into encoded data, and reading colours from hexadecimal texts or system colour names. An
 * encoding may be given by name or as a numeric code. An unknown encoding raises ArgumentError,
 * while a character the encoding cannot hold gives an empty optional.
 */
#include <gtest/gtest.h>

#include "lib/conveniences/ColourValues.h"
#include "lib/conveniences/StringHelpers.h"
#include "runtime/ArgumentError.h"

using namespace qw::conveniences;
using qw::platform::Colour;

TEST(StringHelpers, UrlEscapesAndUnescapes)
{
    EXPECT_EQ(to_url_encoded("a b&c/d").value(), "a%20b%26c%2Fd");
    EXPECT_EQ(to_url_encoded("?~x=é").value(), "%3F~x%3D%C3%A9");
    // With the (4, true) form, /, ? and # stay as they are, but % is still escaped as %25.
    EXPECT_EQ(to_url_encoded("a b/?#%", std::int64_t {4}, true).value(), "a%20b/?#%25");
    EXPECT_EQ(to_url_encoded("é", std::string("ISO-8859-1")).value(), "%E9");
    // This numeric encoding gives the same UTF-8 escapes as the default.
    EXPECT_EQ(to_url_encoded("é", std::int64_t {0x08000100}).value(), "%C3%A9");
    // A character the encoding lacks gives nothing.
    EXPECT_FALSE(to_url_encoded("€", std::string("ISO-8859-1")).has_value());
    EXPECT_THROW(to_url_encoded("a", std::string("no-such-encoding")), qw::runtime::ArgumentError);
    EXPECT_THROW(to_url_encoded("a", std::int64_t {99}), qw::runtime::ArgumentError);

    // Both forms decode every escape; a "%" that starts none stays.
    for (bool legacy : {false, true}) {
        EXPECT_EQ(to_url_decoded("a%20b%2fc%C3%A9", {}, legacy), "a b/cé");
        // "%" followed by a space, by non-hex letters, or by a single digit is left as it is in
        // both forms.
        EXPECT_EQ(to_url_decoded("100% %zz %4", {}, legacy), "100% %zz %4");
    }
    EXPECT_EQ(to_url_decoded("%E9", std::string("ISO-8859-1")), "é");
    // Without an encoding, the lone byte %E9 cannot be decoded, so decoding raises.
    EXPECT_THROW(to_url_decoded("%E9"), qw::runtime::ArgumentError);

    EXPECT_EQ(to_encoded_data("abc").value(), "abc");
    EXPECT_EQ(to_encoded_data("é", std::string("UTF-16BE")).value(), std::string("\x00\xE9", 2));
    EXPECT_FALSE(to_encoded_data("€", std::string("US-ASCII")).has_value());
}

TEST(StringHelpers, ColoursFromNamesAndHexadecimalTexts)
{
    // The # is optional, and three digits expand to six.
    EXPECT_EQ(to_color("#f00"), to_color("ff0000"));
    EXPECT_EQ(to_color("ff0000"), Colour::device(1, 0, 0, 1));
    EXPECT_EQ(to_color("#80ff0000"), Colour::device(1, 0, 0, 128 / 255.0));
    // An 8-digit opacity is always out of 255: 01 is almost transparent.
    EXPECT_EQ(to_color("#01ff0000"), Colour::device(1, 0, 0, 1 / 255.0));
    EXPECT_EQ(to_color("12345g78"), Colour::device(0x12 / 255.0, 0x34 / 255.0, 0x78 / 255.0, 1));
    EXPECT_EQ(to_color("blue"), *system_colour("blueColor"));
    EXPECT_EQ(to_color("Blue"), *system_colour("blueColor"));
    EXPECT_EQ(to_color("light_gray"), *system_colour("lightGrayColor"));
    // A seven-digit hexadecimal text is refused along with the others.
    for (const char* bad : {"#fff0", "", "#ggg", "#1234567"})
        EXPECT_THROW(to_color(bad), qw::runtime::ArgumentError) << bad;
}
