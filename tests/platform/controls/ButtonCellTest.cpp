#include <gtest/gtest.h>

#include "platform/classes/PlatformValues.h"
#include "platform/controls/Button.h"
#include "platform/controls/ButtonCell.h"
#include "platform/controls/ControlFixture.h"
#include "platform/graphics/Image.h"

using namespace qw::platform;
using qw::runtime::Runtime;
using qw::runtime::Value;

namespace {

// A cell that turns a press into a change of its background colour, as the program's
// drawn buttons do, instead of the platform's pressed look.
struct FlashCell : ButtonCell {
    std::vector<bool> calls;
    void highlight(bool flag, const Rect&, View& view) override
    {
        calls.push_back(flag);
        setBackgroundColor(flag ? Colour::from_bytes(249, 248, 244) : Colour::white());
        view.setNeedsDisplay();
    }
};

} // namespace

class ButtonCellTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        button = std::make_shared<Button>(Rect{10, 10, 100, 30});
        button->setTarget(target);
        button->setAction("choose_action");
        window->contentView()->addSubview(button);
    }
    std::shared_ptr<Button> button;
};

TEST_F(ButtonCellTest, APressHighlightsTheCellAndAReplacedCellDecidesHowItLooks)
{
    mouse(Event::Type::LeftMouseDown, {20, 20});
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(pixel(60, 25), 0xd9d9d9u); // the pressed bezel
    mouse(Event::Type::LeftMouseUp, {20, 20});
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(actions.size(), 1u);

    auto cell = std::make_shared<FlashCell>();
    cell->setTitle("Edit");
    cell->setBordered(false);
    button->setCell(cell);
    EXPECT_EQ(button->title(), "Edit");
    EXPECT_EQ(cell->controlView(), button.get());
    mouse(Event::Type::LeftMouseDown, {20, 20});
    EXPECT_EQ(pixel(15, 35), 0xf9f8f4u);
    mouse(Event::Type::LeftMouseDragged, {200, 200}); // off the button: the press ends
    mouse(Event::Type::LeftMouseUp, {200, 200});
    EXPECT_EQ(cell->calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(pixel(15, 35), 0xffffffu);
    EXPECT_EQ(actions.size(), 1u);
}

TEST_F(ButtonCellTest, TypesStatesKeyEquivalentsAndSizeToFit)
{
    // Push-on push-off buttons change state with each click; momentary ones keep it.
    button->cell()->setButtonType(ButtonCell::PushOnPushOff);
    button->performClick();
    EXPECT_EQ(button->state(), ButtonCell::On);
    button->performClick();
    EXPECT_EQ(button->state(), ButtonCell::Off);
    button->cell()->setButtonType(ButtonCell::MomentaryLight);
    button->performClick();
    EXPECT_EQ(button->state(), ButtonCell::Off);
    EXPECT_EQ(actions.size(), 3u);

    // Return clicks the button whose key equivalent it is, wherever the focus is.
    button->setKeyEquivalent("\r");
    key("\r", KeyCode::Return);
    EXPECT_EQ(actions.size(), 4u);
    key("\r", KeyCode::Return, Event::Command); // not with other modifiers
    button->setEnabled(false);
    key("\r", KeyCode::Return);
    EXPECT_EQ(actions.size(), 4u);
    EXPECT_FALSE(button->cell()->isEnabled());

    // The fixed measurer makes "Get to Work" 11 × 6.5 = 71.5 wide at 13 points.
    button->setTitle("Get to Work");
    button->sizeToFit();
    EXPECT_EQ(button->frame(), (Rect{10, 10, 95.5, 21}));
    button->setBordered(false);
    button->sizeToFit();
    EXPECT_EQ(button->frame().size, (Size{71.5, 16.25}));
}

TEST_F(ButtonCellTest, AnImageLeadsTheTitleOrStandsAlone)
{
    auto image = Image::fromSvgData(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#e02d00"/></svg>)");
    ASSERT_TRUE(image);
    auto& cell = *button->cell();
    cell.setImage(image);
    cell.setTitle("Go"); // 13 wide: image, gap and title are 27 wide, centred in 100
    Rect b = button->bounds();
    EXPECT_EQ(cell.imageRectForBounds(b), (Rect{36.5, 10, 10, 10}));
    EXPECT_EQ(cell.titleRectForBounds(b).minX(), 50.5);
    EXPECT_EQ(pixel(10 + 40, 10 + 15), 0xe02d00u);
    cell.setTitle("");
    EXPECT_EQ(cell.imageRectForBounds(b), (Rect{45, 10, 10, 10}));
    EXPECT_TRUE(cell.titleRectForBounds(b).isEmpty());
}

TEST_F(ButtonCellTest, CellsAndButtonTypesByName)
{
    auto& rt = Runtime::instance();
    Value b(button);
    b.send("setButtonType:", {*rt.constant("NSPushOnPushOffButton")});
    b.send("setBezelStyle:", {*rt.constant("NSRoundedBezelStyle")});
    Value cell = b.send("cell");
    cell.send("setBackgroundColor:", {colourValue(Colour::from_bytes(134, 144, 121))});
    // The button's background colour and its cell's are one property.
    EXPECT_EQ(colourFrom(b.send("backgroundColor")), Colour::from_bytes(134, 144, 121));
    Value fresh = Value(rt.classNamed("NSButtonCell").shared_from_this()).send("alloc").send("init");
    b.send("setCell:", {fresh});
    EXPECT_EQ(&b.send("cell").asObject(), &fresh.asObject());
    fresh.send("highlight:withFrame:inView:", {Value(true), rectValue(button->bounds()), b});
    EXPECT_TRUE(fresh.send("isHighlighted").truthy());
}
