#include <gtest/gtest.h>

#include <set>

#include "platform/classes/PlatformValues.h"
#include "platform/controls/ControlFixture.h"
#include "platform/controls/PopUpButton.h"
#include "platform/controls/PopUpList.h"
#include "platform/graphics/PangoTextMeasurer.h"
#include "platform/controls/ScrollView.h"
#include "platform/views/View.h"

using namespace qw::platform;
using qw::runtime::Runtime;
using qw::runtime::Value;

class PopUpTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        popUp = std::make_shared<PopUpButton>(Rect{100, 140, 120, 25});
        popUp->addItemsWithTitles({"Never", "5 minutes", "10 minutes", "15 minutes"});
        popUp->setTarget(target);
        popUp->setAction("choose_action");
        window->contentView()->addSubview(popUp);
        other = std::make_shared<View>(Rect{0, 0, 400, 300});
        window->contentView()->addSubview(other, false, nullptr);
    }
    // The centre of row `i` of the open list, in window coordinates.
    Point row(size_t i) { return popUp->list()->convertPointToView(popUp->list()->rowRect(i).center(), nullptr); }

    std::shared_ptr<PopUpButton> popUp;
    std::shared_ptr<View> other;
};

TEST_F(PopUpTest, AClickOpensTheListAboveTheOtherViewsAndAClickOnAnItemChoosesIt)
{
    EXPECT_EQ(popUp->indexOfSelectedItem(), 0u);
    click({150, 152});
    ASSERT_TRUE(popUp->isListOpen());
    EXPECT_EQ(window->contentView()->subviews().back().get(), popUp->list());
    EXPECT_EQ(window->firstResponder(), popUp->list());
    // The selected row lies over the button.
    EXPECT_TRUE(popUp->frame().contains(row(0)));
    EXPECT_TRUE(actions.empty());

    move(row(2));
    EXPECT_EQ(popUp->list()->highlighted(), 2u);
    click(row(2));
    EXPECT_FALSE(popUp->isListOpen());
    EXPECT_EQ(popUp->indexOfSelectedItem(), 2u);
    EXPECT_EQ(popUp->titleOfSelectedItem(), "10 minutes");
    EXPECT_EQ(actions, std::vector<std::string>{"choose_action"});
    EXPECT_EQ(window->firstResponder(), popUp.get());

    // Pressing, dragging to an item and releasing there chooses too.
    mouse(Event::Type::LeftMouseDown, {150, 152});
    Point target3 = row(3);
    mouse(Event::Type::LeftMouseDragged, target3);
    mouse(Event::Type::LeftMouseUp, target3);
    EXPECT_EQ(popUp->indexOfSelectedItem(), 3u);
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(PopUpTest, ALongTitleStaysOnTheButtonsOneLine)
{
    // A frame taller than the button: the button is drawn in its middle, and a title
    // wider than the button must not run on into lines below it.
    popUp->setFrame({100, 100, 120, 60});
    popUp->addItemWithTitle("Write the quarterly planning document for the whole department and send it round");
    popUp->selectItemAtIndex(4);
    int inked = 0;
    for (int y = 101; y < 117; ++y)
        for (int x = 101; x < 219; ++x)
            inked += pixel(x, y) != 0xffffffu;
    EXPECT_EQ(inked, 0) << "the title was drawn below the button";
    // The title's start is on the button.
    int onButton = 0;
    for (int y = 123; y < 138; ++y)
        for (int x = 109; x < 180; ++x)
            onButton += pixel(x, y) != 0xffffffu;
    EXPECT_GT(onButton, 20);
    // It ends with "…" before the arrows, measured as drawn: the last points of the title's
    // room hold only the dots on the baseline, not letters cut through.
    auto fixed = TextMeasurer::install(std::make_shared<PangoTextMeasurer>());
    popUp->setNeedsDisplay();
    std::set<int> inkedRows;
    for (int y = 118; y < 142; ++y)
        for (int x = 192; x < 196; ++x)
            if (pixel(x, y) != 0xffffffu)
                inkedRows.insert(y);
    TextMeasurer::install(fixed);
    EXPECT_FALSE(inkedRows.empty());
    EXPECT_LE(inkedRows.size(), 4u) << "letters cut at the edge";
}

TEST_F(PopUpTest, TheKeyboardChoosesAndEscapeOrAClickOutsideClosesWithoutAnAction)
{
    popUp->selectItemAtIndex(1);
    click({150, 152});
    ASSERT_TRUE(popUp->isListOpen());
    EXPECT_EQ(popUp->list()->highlighted(), 1u);
    key("", KeyCode::DownArrow);
    key("", KeyCode::DownArrow);
    key("", KeyCode::DownArrow); // stops at the last item
    EXPECT_EQ(popUp->list()->highlighted(), 3u);
    key("\r", KeyCode::Return);
    EXPECT_EQ(popUp->indexOfSelectedItem(), 3u);
    EXPECT_EQ(actions.size(), 1u);

    key(" ", KeyCode::Space); // the focused button opens with Space
    ASSERT_TRUE(popUp->isListOpen());
    key("", KeyCode::UpArrow);
    key("\x1b", KeyCode::Escape);
    EXPECT_FALSE(popUp->isListOpen());
    EXPECT_EQ(popUp->indexOfSelectedItem(), 3u);

    click({150, 152});
    ASSERT_TRUE(popUp->isListOpen());
    click({5, 5});
    EXPECT_FALSE(popUp->isListOpen());
    EXPECT_EQ(popUp->indexOfSelectedItem(), 3u);
    EXPECT_EQ(actions.size(), 1u);

    // A disabled pop-up does not open.
    popUp->setEnabled(false);
    click({150, 152});
    EXPECT_FALSE(popUp->isListOpen());
}

namespace {
// A view that records the key releases that reach it up the responder chain.
class KeyUpRecorder : public View {
public:
    using View::View;
    void keyUp(const Event& event) override { released.push_back(event.keyCode()); }
    std::vector<std::uint16_t> released;
};
} // namespace

TEST_F(PopUpTest, TheReleaseOfTheKeyThatClosedTheListGoesNoFurther)
{
    // A screen that leaves on Escape's release must not leave when Escape only closed a list.
    auto screen = std::make_shared<KeyUpRecorder>(Rect{0, 0, 400, 300});
    window->contentView()->addSubview(screen);
    auto inner = std::make_shared<PopUpButton>(Rect{100, 140, 120, 25});
    inner->addItemsWithTitles({"None", "Ding", "Bowl"});
    screen->addSubview(inner);
    auto release = [&](const char* chars, std::uint16_t code) {
        send(Event::key(Event::Type::KeyUp, chars, chars, code, 0));
    };
    for (auto [chars, code] : std::vector<std::pair<const char*, std::uint16_t>>{{"\x1b", KeyCode::Escape}, {"\r", KeyCode::Return}}) {
        click({150, 152});
        ASSERT_TRUE(inner->isListOpen());
        key(chars, code);
        EXPECT_FALSE(inner->isListOpen());
        release(chars, code);
        EXPECT_TRUE(screen->released.empty()) << "the release of key " << code << " went on to the screen";
    }
    // Escape pressed and released on the focused button, with no list open, is the screen's.
    ASSERT_EQ(window->firstResponder(), inner.get());
    key("\x1b", KeyCode::Escape);
    release("\x1b", KeyCode::Escape);
    EXPECT_EQ(screen->released, std::vector<std::uint16_t>{KeyCode::Escape});
}

TEST_F(PopUpTest, ItemsAndSelectionByName)
{
    Value p(popUp);
    p.send("removeAllItems");
    EXPECT_EQ(p.send("indexOfSelectedItem").asInteger(), -1);
    p.send("addItemsWithTitles:", {Value::list({Value("12"), Value("1"), Value("2")})});
    p.send("addItemWithTitle:", {Value("1")}); // titles are unique: it moves to the end
    EXPECT_EQ(p.send("numberOfItems").asInteger(), 3);
    EXPECT_EQ(p.send("itemTitleAtIndex:", {Value(std::int64_t(2))}).asText(), "1");
    p.send("selectItemAtIndex:", {Value(std::int64_t(1))});
    EXPECT_EQ(p.send("titleOfSelectedItem").asText(), "2");
    EXPECT_EQ(p.send("indexOfItemWithTitle:", {Value("12")}).asInteger(), 0);
    p.send("removeItemAtIndex:", {Value(std::int64_t(1))});
    // The selected item is gone: the first takes over.
    EXPECT_EQ(p.send("titleOfSelectedItem").asText(), "12");
    p.send("selectItemAtIndex:", {Value(std::int64_t(9))});
    EXPECT_EQ(p.send("indexOfSelectedItem").asInteger(), -1);
}

class ScrollTest : public ControlFixture {};

TEST_F(ScrollTest, TheDocumentScrollsByWheelAndFromCodeWithinItsBounds)
{
    auto scroll = std::make_shared<ScrollView>(Rect{20, 20, 200, 100});
    scroll->setBorderType(ScrollView::NoBorder);
    scroll->setHasVerticalScroller(true);
    auto doc = std::make_shared<View>(Rect{0, 0, 200, 400});
    doc->setFlipped(true);
    scroll->setDocumentView(doc);
    window->contentView()->addSubview(scroll);
    EXPECT_EQ(scroll->documentVisibleRect(), (Rect{0, 0, 200, 100}));
    EXPECT_TRUE(scroll->isVerticalScrollerShown());

    wheel({100, 70}, -30); // down the page
    EXPECT_EQ(scroll->documentVisibleRect().origin, (Point{0, 30}));
    wheel({100, 70}, 100);
    EXPECT_EQ(scroll->documentVisibleRect().origin, (Point{0, 0}));
    scroll->scrollToPoint({0, 1000});
    EXPECT_EQ(scroll->documentVisibleRect().origin, (Point{0, 300}));
    // The document's point (10, 310) is 10 points below the visible top.
    EXPECT_EQ(doc->convertPointToView({10, 310}, nullptr), (Point{30, 110}));
    // The knob sits at the bottom of the scroller.
    Rect knob = scroll->verticalScroller()->knobRect();
    EXPECT_NEAR(knob.minY(), 2, 1e-9);
    EXPECT_NEAR(knob.height(), 96.0 / 4, 1e-9);

    // A document that shrinks keeps the position within it; one that fits hides the scroller.
    doc->setFrameSize({200, 80});
    scroll->reflectScrolledClipView();
    EXPECT_EQ(scroll->documentVisibleRect().origin, (Point{0, 0}));
    EXPECT_FALSE(scroll->isVerticalScrollerShown());
    scroll->setAutohidesScrollers(false);
    EXPECT_TRUE(scroll->isVerticalScrollerShown());
}

TEST_F(ScrollTest, ScrollViewsByNameWithBorderTypes)
{
    auto& rt = Runtime::instance();
    Value scroll = Value(rt.classNamed("NSScrollView").shared_from_this()).send("alloc").send(
        "initWithFrame:", {rectValue({0, 0, 100, 100})});
    Value doc = Value(rt.classNamed("NSView").shared_from_this()).send("alloc").send("initWithFrame:", {rectValue({0, 0, 100, 300})});
    scroll.send("setDocumentView:", {doc});
    scroll.send("setHasVerticalScroller:", {Value(true)});
    scroll.send("setBorderType:", {*rt.constant("NSNoBorder")});
    scroll.send("scrollToPoint:", {pointValue({0, 50})});
    EXPECT_EQ(rectFrom(scroll.send("documentVisibleRect")), (Rect{0, 50, 100, 100}));
    EXPECT_EQ(&scroll.send("documentView").asObject(), &doc.asObject());
    window->contentView()->addSubview(scroll.pointerAs<View>());
    scroll.send("setBorderType:", {*rt.constant("NSLineBorder")});
    EXPECT_EQ(pixel(0, 50), 0x000000u);
    EXPECT_EQ(rectFrom(scroll.send("contentView").send("frame")), (Rect{1, 1, 98, 98}));
}
