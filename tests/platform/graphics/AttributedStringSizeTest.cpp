/*
 * Checks that an attributed string's size is that of one line measured in the font found at its
 * start, both through AttributedString and through the NSAttributedString runtime class.
 */
#include <gtest/gtest.h>

#include "common/FixedTextMeasurer.h"
#include "platform/classes/PlatformValues.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/TextMeasurer.h"
#include "runtime/Runtime.h"

using namespace qw::platform;
using qw::runtime::Value;

TEST(AttributedStringSize, IsItsOneLineInTheFontAtItsStart)
{
    // With this measurer, "10" at 20pt gives 2 × 0.5 × 20 = 20 wide and 1.25 × 20 = 25 high. The
    // default-font results, such as 4 × 0.5 × 13 = 26 for "abcd", fit a 13pt font.
    auto previous = TextMeasurer::install(std::make_shared<FixedTextMeasurer>(0.5, 1.25));
    EXPECT_EQ(AttributedString("10", {Font::system(20), std::nullopt, std::nullopt}).size(), (Size{20, 25}));
    EXPECT_EQ(AttributedString("abcd").size(), (Size{26, 16.25}));
    EXPECT_EQ(AttributedString("").size().width, 0);

    Value text = qw::runtime::Runtime::instance().classNamed("NSAttributedString").send("alloc").send(
        "initWithString:", {Value("7")});
    EXPECT_EQ(sizeFrom(text.send("size")), (Size{6.5, 16.25}));
    // The previous measurer is put back so later tests measure as before.
    TextMeasurer::install(previous);
}
