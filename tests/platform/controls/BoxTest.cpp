/*
 * Checks that a custom box's content view is inset by the border width and follows the box's size,
 * that the border and fill are drawn, and that a titled primary box and a replacement content view
 * set by name behave. It uses ControlFixture's window and pixel readback.
 */
#include <gtest/gtest.h>

#include "platform/classes/PlatformValues.h"
#include "platform/controls/Box.h"
#include "platform/controls/ControlFixture.h"

using namespace qw::platform;
using qw::runtime::Runtime;
using qw::runtime::Value;

class BoxTest : public ControlFixture {};

TEST_F(BoxTest, TheContentViewFillsTheBoxInsideItsBorderAndFollowsItsSize)
{
    auto box = std::make_shared<Box>(Rect{20, 20, 160, 100});
    box->setBoxType(Box::Custom);
    box->setBorderType(Box::LineBorder);
    box->setBorderWidth(2);
    box->setCornerRadius(6);
    box->setFillColor(Colour::white());
    box->setBorderColor(Colour::from_bytes(224, 45, 0));
    window->contentView()->addSubview(box);
    auto content = std::make_shared<View>();
    box->setContentView(content);
    // A 2-point border insets each side by 2, so the 160 × 100 box gives 156 × 96 and, after
    // resizing, 200 × 50 gives 196 × 46; with no border the content fills the bounds.
    EXPECT_EQ(content->frame(), (Rect{2, 2, 156, 96}));
    box->setFrameSize({200, 50});
    EXPECT_EQ(content->frame(), (Rect{2, 2, 196, 46}));
    box->setBorderType(Box::NoBorder);
    EXPECT_EQ(content->frame(), (Rect{0, 0, 200, 50}));
    box->setBorderType(Box::LineBorder);
    EXPECT_EQ(pixel(100, 20), 0xe02d00u); // the border's bottom edge
    // Inside the border the white fill shows.
    EXPECT_EQ(pixel(100, 45), 0xffffffu);

    // A primary box keeps its title above the content and its margins around it.
    box->setBoxType(Box::Primary);
    box->setTitle("Sites");
    // Margins of 7 leave 200 − 14 = 186 of width; the 18 of height leaves 50 − 7 − 18 = 25 above
    // the content for the title.
    EXPECT_EQ(content->frame(), (Rect{7, 7, 186, 18}));

    // The replacement is made by alloc and init by name; setting it detaches the old content view
    // from the box.
    Value replacement = Value(Runtime::instance().classNamed("NSView").shared_from_this()).send("alloc").send("init");
    Value(box).send("setContentView:", {replacement});
    EXPECT_EQ(content->superview(), nullptr);
    EXPECT_EQ(replacement.as<View>().superview(), box.get());
}
