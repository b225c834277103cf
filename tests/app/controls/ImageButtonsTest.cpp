/*
 * Tests image and icon buttons. Whether a button accepts focus depends on how it was made and on
 * its setter. An icon's alpha follows the pointer only within its first bounds. An image button
 * with its own cell draws no highlight when pressed but still sends its action.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "app/controls/QWIconButton.h"
#include "app/controls/QWImageButton.h"
#include "app/controls/QWImageButtonCell.h"
#include "platform/classes/PlatformValues.h"

using namespace qw;
using namespace qw::app;
using platform::Rect;
using runtime::Value;

namespace {

class ImageButtonsTest : public ControlsFixture {};

TEST_F(ImageButtonsTest, FocusIsAFlagSetByHowTheButtonWasMade)
{
    auto& rt = runtime::Runtime::instance();
    // Made with plain init, the button accepts focus; made with a frame, it does not until the
    // setter turns it on.
    EXPECT_TRUE(rt.classNamed("QWImageButton").send("alloc").send("init").as<QWImageButton>().acceptsFirstResponder());
    Value framed = rt.classNamed("QWImageButton").send("alloc").send("initWithFrame:", {platform::rectValue({0, 0, 20, 19})});
    EXPECT_FALSE(framed.as<QWImageButton>().acceptsFirstResponder());
    framed.send("setAcceptsFirstResponder:", {Value(true)});
    EXPECT_TRUE(framed.as<QWImageButton>().acceptsFirstResponder());
    framed.send("setAcceptsFirstResponder:", {Value(false)});
    EXPECT_FALSE(framed.as<QWImageButton>().acceptsFirstResponder());
    // Icon buttons from make refuse focus.
    EXPECT_FALSE(QWIconButton::make({0, 0, 11, 12})->acceptsFirstResponder());
}

TEST_F(ImageButtonsTest, AnIconFadesWithThePointerOverItsFirstBounds)
{
    auto icon = QWIconButton::make({100, 100, 11, 12});
    icon->setAlphaValue(0.0);
    window->contentView()->addSubview(icon);
    // Entering sets alpha 0.8 and leaving sets 0.4, whatever alpha was set before.
    move({105, 105});
    EXPECT_EQ(icon->alphaValue(), 0.8);
    move({106, 106});
    EXPECT_EQ(icon->alphaValue(), 0.8);
    // Alpha is reset to 0 first, so the 0.4 that follows can only come from leaving.
    icon->setAlphaValue(0.0);
    move({300, 300});
    EXPECT_EQ(icon->alphaValue(), 0.4);
    EXPECT_EQ(window->currentCursor(), platform::Cursor::Arrow);

    // After the frame grows to 40 by 40, the tracking area stays at 11 by 12, so 130, 130 counts
    // as outside though it lies within the new frame.
    icon->setFrame({100, 100, 40, 40});
    ASSERT_EQ(icon->trackingAreas().size(), 1u);
    EXPECT_EQ(icon->trackingAreas()[0]->rect(), (Rect{0, 0, 11, 12}));
    move({130, 130});
    EXPECT_EQ(icon->alphaValue(), 0.4);
    move({105, 105});
    EXPECT_EQ(icon->alphaValue(), 0.8);
    EXPECT_EQ(window->currentCursor(), platform::Cursor::PointingHand);
}

TEST_F(ImageButtonsTest, APressDrawsNoHighlightAndClearsTheBackground)
{
    auto button = QWImageButton::make({100, 100, 20, 19});
    button->setCell(QWImageButtonCell::make());
    // A clear background is set, yet the press leaves the background unset rather than clear.
    button->setBackgroundColor(platform::Colour::clear());
    button->setBordered(false);
    button->setTarget(target);
    button->setAction("dateSelected");
    window->contentView()->addSubview(button);
    down({110, 110});
    EXPECT_EQ(button->backgroundColor(), std::nullopt);
    EXPECT_FALSE(button->cell()->isHighlighted());
    // The pixel under the press reads 0xffffff and the cell is not highlighted, so no highlight is
    // drawn.
    EXPECT_EQ(pixel(110, 110), 0xffffffu);
    up({110, 110});
    EXPECT_EQ(button->backgroundColor(), std::nullopt);
    EXPECT_EQ(actions, std::vector<std::string>{"dateSelected"});
}

} // namespace
