/*
 * Checks the rounded button and its cell: the defaults, where the title and image are drawn, the
 * pressed and original colours, partial redraws, disabled titles, tracking areas and hover blocks.
 * A recording subclass of the cell is installed so that each draw call's requested frame, the
 * rectangle the real drawing returned and the title shown are kept for inspection. Drawing happens
 * only on the window's display pass, so tests mark the button dirty and call displayIfNeeded
 * before they read recorded frames or pixels.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "app/controls/Palette.h"
#include "app/controls/QWButton.h"
#include "app/controls/QWButtonCell.h"
#include "platform/classes/PlatformValues.h"
#include "platform/graphics/Image.h"
#include "platform/views/Layer.h"
#include "runtime/Block.h"

using namespace qw;
using namespace qw::app;
using platform::Rect;
using runtime::Value;

namespace {

// Notes where the button asks its cell to draw the image and the title, and where the
// cell drew the title in the end.
class RecordingCell : public QWButtonCell {
public:
    using QWButtonCell::QWButtonCell;
    // Keeps the frame that was asked for and the rectangle the real drawing returned, so tests can
    // compare requested and actual title placement.
    platform::Rect drawTitle(platform::Painter& p, const platform::AttributedString& t, const platform::Rect& f,
                             platform::View& v) override
    {
        titleFrames.push_back(f);
        drawn.push_back(QWButtonCell::drawTitle(p, t, f, v));
        // For a disabled cell this records the cell's own attributed title in place of the one
        // passed in, which is what the disabled-title test compares.
        shownTitles.push_back(isEnabled() ? t.string() : attributedTitle()->string());
        return drawn.back();
    }
    void drawImage(platform::Painter& p, const platform::Image& i, const platform::Rect& f, platform::View& v) override
    {
        imageFrames.push_back(f);
        QWButtonCell::drawImage(p, i, f, v);
    }
    std::vector<Rect> titleFrames, drawn, imageFrames;
    std::vector<std::string> shownTitles;
};

class RoundedButtonTest : public ControlsFixture {
protected:
    std::shared_ptr<QWButton> button(Rect frame)
    {
        auto b = QWButton::make(frame);
        // The fixture keeps the recording cell so tests can read it after it has been installed in
        // the button.
        cell = std::make_shared<RecordingCell>(runtime::Runtime::instance().classNamed("QWButtonCell"));
        b->setCell(cell);
        b->setTitle("Edit");
        // The button is unbordered, so its background colour is the only fill.
        b->setBordered(false);
        window->contentView()->addSubview(b);
        return b;
    }
    std::shared_ptr<RecordingCell> cell;
};

TEST_F(RoundedButtonTest, ANewButtonHasItsDefaults)
{
    Value made = runtime::Runtime::instance().classNamed("QWButton").newInstance();
    auto& b = made.as<QWButton>();
    EXPECT_EQ(b.radius(), 3);
    EXPECT_EQ(b.qwCell()->titleTopShift(), 0);
    EXPECT_EQ(b.qwCell()->highlightColor(), Palette::ButtonPressed);
    EXPECT_EQ(b.qwCell()->highlightColor().space(), platform::Colour::Space::Calibrated);
    EXPECT_EQ(b.qwCell()->originalColor(), std::nullopt);
    // No image rect by default; the image then takes the whole bounds, as the later tests show.
    EXPECT_EQ(b.imageRect(), std::nullopt);
    EXPECT_TRUE(b.wantsLayer());
    EXPECT_TRUE(b.layer().masksToBounds());
}

TEST_F(RoundedButtonTest, TheTitleTakesTheWholeButtonMovedByItsShift)
{
    auto b = button({10, 10, 60, 28});
    window->displayIfNeeded();
    ASSERT_FALSE(cell->titleFrames.empty());
    // The title frame is the whole bounds, 60×28 at origin zero, with no shift yet.
    EXPECT_EQ(cell->titleFrames.back(), (Rect{0, 0, 60, 28}));
    Rect unshifted = cell->drawn.back();

    Value(b).send("setTitleTopShift:", {Value(-1)});
    Value(b).send("setYShift:", {Value(2)});
    // Both messages set the one title shift, so -1 is replaced by 2.
    EXPECT_EQ(cell->titleTopShift(), 2) << "one shift, the later call wins";
    b->setNeedsDisplay();
    window->displayIfNeeded();
    // The drawn title moves by exactly the shift, 2 points in y.
    EXPECT_EQ(cell->drawn.back().minY(), unshifted.minY() + 2);
}

TEST_F(RoundedButtonTest, WithAnImageTheTitleBeginsTenPointsRightOfIt)
{
    auto b = button({10, 10, 200, 60});
    b->cell()->setImage(platform::imageFrom(
        runtime::Runtime::instance().classNamed("NSImage").send("imageNamed:", {Value("sidebar_icon_today")})));
    // The image rect is given as a list of an origin list and a size list, [[0, 14], [32, 32]].
    Value(b).send("setImageRect:", {Value::list({Value::list({0, 14}), Value::list({32, 32})})});
    window->displayIfNeeded();
    EXPECT_EQ(cell->imageFrames.back(), (Rect{0, 14, 32, 32}));
    // Title x = the image's right edge 32 + 10 = 42, and its width stays the full 200.
    EXPECT_EQ(cell->titleFrames.back(), (Rect{42, 0, 200, 60}));

    b->setImageRect(std::nullopt);
    b->setNeedsDisplay();
    window->displayIfNeeded();
    // With no image rect, the image takes the full 200-wide bounds, so the title begins at 200 +
    // 10 = 210.
    EXPECT_EQ(cell->titleFrames.back().minX(), 210);
}

TEST_F(RoundedButtonTest, APressShowsThePressedColourUntilItEnds)
{
    auto b = button({10, 10, 60, 28});
    Value(b).send("setOriginalColor:", {platform::colourValue(Palette::Sage)});
    // Setting the original colour paints the background at once; setting the highlight colour does
    // not change it.
    EXPECT_EQ(b->backgroundColor(), Palette::Sage) << "the original colour shows at once";
    Value(b).send("setHighlightColor:", {platform::colourValue(platform::Colour::from_bytes(140, 150, 127))});
    EXPECT_EQ(b->backgroundColor(), Palette::Sage);

    down({20, 20});
    EXPECT_EQ(b->backgroundColor(), platform::Colour::from_bytes(140, 150, 127));
    wait(30);
    // The pressed colour stays through a 30 ms wait while the mouse is still down.
    EXPECT_EQ(b->backgroundColor(), platform::Colour::from_bytes(140, 150, 127)) << "held past the shot";
    up({20, 20});
    EXPECT_EQ(b->backgroundColor(), Palette::Sage);
    click({20, 20});
    wait(10);
    // After a quick click and its release, the original colour is back.
    EXPECT_EQ(b->backgroundColor(), Palette::Sage);
    EXPECT_EQ(pixel(14, 30), 0x869079u);

    // Without an original colour the button draws no fill.
    auto bare = QWButton::make({100, 10, 60, 28});
    window->contentView()->addSubview(bare);
    // A button with no original colour leaves the white window showing through.
    EXPECT_EQ(pixel(110, 12), 0xffffffu);
}

// A neighbour's change can redraw only part of a button (a list scrolled or a field
// retyped beside it): the part redrawn is still a piece of the same rounded button, with
// no corners cut into its middle, and an image without its own place stays where it was.
TEST_F(RoundedButtonTest, RedrawingPartOfTheButtonKeepsItWhole)
{
    auto b = button({10, 10, 60, 28});
    Value(b).send("setOriginalColor:", {platform::colourValue(Palette::Sage)});
    window->displayIfNeeded();
    ASSERT_EQ(pixel(40, 10), 0x869079u);

    // The dirty rect from x 40 covers the button at (10, 10, 60, 28) from x 40 up to its right
    // edge at 70.
    window->contentView()->setNeedsDisplayInRect({40, 0, 100, 100});
    EXPECT_EQ(pixel(40, 10), 0x869079u) << "the lower edge where the redrawn part begins";
    EXPECT_EQ(pixel(40, 37), 0x869079u) << "the upper edge where the redrawn part begins";
    // (69, 10) is the bottom-right corner, which the partial redraw must leave rounded.
    EXPECT_NE(pixel(69, 10), 0x869079u) << "the button's own corner stays round";

    b->cell()->setImage(platform::imageFrom(
        runtime::Runtime::instance().classNamed("NSImage").send("imageNamed:", {Value("sidebar_icon_today")})));
    window->displayIfNeeded();
    window->contentView()->setNeedsDisplayInRect({40, 0, 100, 100});
    window->displayIfNeeded();
    // An image with no rect of its own is drawn over the whole 60×28 bounds, and the title starts
    // 10 past it, at 70.
    EXPECT_EQ(cell->imageFrames.back(), (Rect{0, 0, 60, 28}));
    EXPECT_EQ(cell->titleFrames.back().minX(), 70);
}

TEST_F(RoundedButtonTest, ADisabledCellDrawsItsOwnTitle)
{
    auto b = button({10, 10, 60, 28});
    b->setAttributedTitle(platform::AttributedString("Remove Site", {platform::Font::system(13), Palette::White, std::nullopt}));
    b->setEnabled(false);
    window->displayIfNeeded();
    // Disabled, the cell shows its own attributed title text.
    EXPECT_EQ(cell->shownTitles.back(), "Remove Site");
}

TEST_F(RoundedButtonTest, OneTrackingAreaAndTheLatestHoverBlocks)
{
    auto b = button({10, 10, 60, 28});
    b->updateTrackingAreas();
    b->setFrame({10, 10, 80, 28});
    // Calling updateTrackingAreas again after a resize replaces the area instead of adding one,
    // and the area follows the new 80-wide bounds.
    b->updateTrackingAreas();
    ASSERT_EQ(b->trackingAreas().size(), 1u);
    EXPECT_EQ(b->trackingAreas()[0]->rect(), (Rect{0, 0, 80, 28}));

    std::vector<std::string> heard;
    Value v(b);
    v.send("setOnMouseEnter", {}, Value::block([&](runtime::Args) { heard.push_back("first"); return Value(); }));
    // A second setOnMouseEnter replaces the first block, so "first" is never heard.
    v.send("setOnMouseEnter", {}, Value::block([&](runtime::Args a) {
               // Each block receives the button as its first argument.
               a[0].as<QWButton>().setAlphaValue(1.0);
               heard.push_back("enter");
               return Value();
           }));
    v.send("setOnMouseExit", {}, Value::block([&](runtime::Args a) {
               a[0].as<QWButton>().setAlphaValue(0.8);
               heard.push_back("exit");
               return Value();
           }));
    // (30, 20) is inside the 80×28 frame at (10, 10); (300, 200) is outside it.
    move({30, 20});
    EXPECT_EQ(b->alphaValue(), 1.0);
    EXPECT_EQ(window->currentCursor(), platform::Cursor::PointingHand);
    move({300, 200});
    EXPECT_EQ(heard, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(b->alphaValue(), 0.8);
}

} // namespace
