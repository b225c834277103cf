/*
 * Checks the rating selector, a horizontal bar where a press picks a point that becomes a 0–100
 * rating and where the hover fill runs on up to the pointer. The fixture places one 510-wide bar
 * in the window and reads rendered pixels back in the bar's own top-down coordinates. Values can
 * be set directly or by message, and a bar with no width cannot hold a rating.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "app/controls/Palette.h"
#include "app/controls/QWRatingSelector.h"
#include "platform/classes/PlatformValues.h"

using namespace qw;
using namespace qw::app;
using platform::Rect;
using runtime::Value;

namespace {

class RatingBarTest : public ControlsFixture {
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        // 510 × 78 at (30, 200) in the window: bar x = window x - 30, bar y (top-down) =
        // 278 - window y.
        bar = QWRatingSelector::make({30, 200, 510, 78});
        window->contentView()->addSubview(bar);
    }
    // Window rows count from the bottom, so bar row 0 from the top is window row 277, one below
    // 278 = 200 + 78.
    std::uint32_t barPixel(int x, int yFromTop) { return pixel(30 + x, 277 - yFromTop); }
    std::shared_ptr<QWRatingSelector> bar;
};

TEST_F(RatingBarTest, APressSelectsTheXUnderItAsAPercentage)
{
    EXPECT_EQ(bar->value(), 0) << "nothing selected yet";
    // 334 of 510 points gives 334 × 100 / 510 ≈ 65.5, read as 65; 100 gives 19.6, read as 19, so
    // the rating is cut, not rounded.
    click({30 + 334, 240});
    EXPECT_EQ(Value(bar).send("value"), Value(std::int64_t(65)));
    EXPECT_EQ(bar->selectedPoint(), 334);
    click({30 + 100, 240});
    EXPECT_EQ(bar->value(), 19) << "a press to the left shrinks the selection";

    // The setValue: message answers with the new selected point, 50 × 510 / 100 = 255, while the
    // rating reads 50.
    EXPECT_EQ(Value(bar).send("setValue:", {Value(50)}), Value(std::int64_t(255)));
    EXPECT_EQ(bar->value(), 50);
    bar->setValue(0);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->selectedPoint(), 0);

    auto flat = QWRatingSelector::make({0, 0, 0, 78});
    flat->setValue(50);
    EXPECT_EQ(flat->value(), 0) << "no width, no rating";
}

TEST_F(RatingBarTest, DividersAndFillsFollowTheSelectionAndThePointer)
{
    click({30 + 334, 240});
    move({30 + 400, 240});
    EXPECT_EQ(bar->mousePoint()->x, 400);
    // Dividers sit every 51 points (510 / 10) and take one of three shades: before the selection
    // at 334, between it and the pointer at 400, or past the pointer.
    for (int i = 1; i <= 9; ++i) {
        SCOPED_TRACE(i);
        std::uint32_t expected = 51 * i < 334 ? 0x969f8au : 51 * i < 400 ? 0xbfcaa8u : 0xd6dec7u;
        EXPECT_EQ(barPixel(51 * i, 10), expected);
    }
    // The dark fill ends at 334, the pale one at 400.
    EXPECT_EQ(barPixel(320, 10), 0x869079u);
    EXPECT_EQ(barPixel(333, 10), 0x869079u);
    EXPECT_EQ(barPixel(335, 10), 0xdae5cbu);
    EXPECT_EQ(barPixel(420, 10), 0xfdfffau);

    move({30 + 400, 350});
    // Moving off the bar clears the pointer point, so only the selection fill is left.
    EXPECT_FALSE(bar->mousePoint().has_value());
    EXPECT_EQ(barPixel(357, 10), 0xd6dec7u);
    EXPECT_EQ(barPixel(306, 10), 0x969f8au) << "the selection stays";
    EXPECT_EQ(window->currentCursor(), platform::Cursor::Arrow);
    move({30 + 10, 240});
    EXPECT_EQ(window->currentCursor(), platform::Cursor::PointingHand);
}

} // namespace
