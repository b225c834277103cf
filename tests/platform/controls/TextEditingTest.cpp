#include <algorithm>
#include <chrono>
#include <functional>
#include <set>

#include "platform/controls/CaretBlink.h"
#include "platform/controls/ControlFixture.h"
#include "platform/controls/TextField.h"
#include "platform/controls/TextView.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/graphics/PangoTextMeasurer.h"
#include "platform/graphics/TextLayout.h"

using namespace qw::platform;
using namespace std::chrono_literals;

TEST(TextLayout, BreaksAtLineBreaksAndAfterTheLastSpaceThatFits)
{
    auto old = TextMeasurer::install(std::make_shared<FixedTextMeasurer>(0.5, 1.25));
    struct Case {
        const char* text;
        double wrap;
        std::vector<std::pair<size_t, size_t>> lines;
    };
    // Ten-point text: five points a character, so a wrap width of 50 holds ten.
    for (const Case& c : std::vector<Case>{
             {"one two three four", 50, {{0, 8}, {8, 18}}},
             {"abcdefghijklmno", 50, {{0, 10}, {10, 15}}},
             {"a\n\nb", 50, {{0, 1}, {2, 2}, {3, 4}}},
             {"", 50, {{0, 0}}},
             {"one two three four", 0, {{0, 18}}},
         }) {
        SCOPED_TRACE(c.text);
        TextLayout layout(c.text, Font::system(10), 100, c.wrap, TextAlignment::Left);
        std::vector<std::pair<size_t, size_t>> got;
        for (auto& l : layout.lines())
            got.emplace_back(l.start, l.end);
        EXPECT_EQ(got, c.lines);
        EXPECT_EQ(layout.height(), 12.5 * double(c.lines.size()));
    }
    TextLayout wrapped("one two three four", Font::system(10), 100, 50, TextAlignment::Left);
    // The position at a wrap starts the next line.
    EXPECT_EQ(wrapped.caretRect(8), (Rect{0, 12.5, 1, 12.5}));
    EXPECT_EQ(wrapped.caretRect(7), (Rect{35, 0, 1, 12.5}));
    EXPECT_EQ(wrapped.indexAt({200, 3}), 7u); // past the end of a wrapped line: before its space
    EXPECT_EQ(wrapped.indexAt({12, 14}), 10u);
    EXPECT_EQ(wrapped.indexAt({-5, 100}), 8u);
    EXPECT_EQ(wrapped.selectionRects(5, 12), (std::vector<Rect>{{25, 0, 15, 12.5}, {0, 12.5, 20, 12.5}}));
    TextLayout centred("abc", Font::system(10), 100, 0, TextAlignment::Center);
    EXPECT_EQ(centred.lines()[0].x, 42.5);
    TextMeasurer::install(old);
}

namespace {
class TextEditingTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        field = std::make_shared<TextField>(Rect{10, 200, 200, 24});
        window->contentView()->addSubview(field);
    }
    // The window x of the caret position before character i: the field's text starts
    // 3 points inside it, and 13-point characters are 6.5 points wide.
    static double at(size_t i) { return 13 + 6.5 * double(i); }
    std::pair<size_t, size_t> selection() const
    {
        return {field->editor().selectionStart(), field->editor().selectionLength()};
    }
    std::shared_ptr<TextField> field;
};

using P = std::pair<size_t, size_t>;
} // namespace

TEST_F(TextEditingTest, KeysMoveAndExtendTheSelectionByCharactersWordsAndLineEnds)
{
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    for (const char* c : {"P", "l", "a", "n", " ", "t", "h", "e", " ", "d", "a", "y"})
        key(c);
    struct Step {
        std::uint16_t code;
        std::uint32_t flags;
        P selection;
    };
    for (const Step& s : std::vector<Step>{
             {KeyCode::LeftArrow, Event::Shift, {11, 1}},
             {KeyCode::LeftArrow, Event::Shift, {10, 2}},
             {KeyCode::LeftArrow, Event::Shift, {9, 3}},
             {KeyCode::LeftArrow, 0, {9, 0}},
             {KeyCode::LeftArrow, Event::Option, {5, 0}},
             {KeyCode::RightArrow, Event::Option | Event::Shift, {5, 3}},
             {KeyCode::RightArrow, 0, {8, 0}},
             {KeyCode::LeftArrow, Event::Control, {5, 0}},
             {KeyCode::Home, 0, {0, 0}},
             {KeyCode::End, Event::Shift, {0, 12}},
             {KeyCode::UpArrow, 0, {0, 0}},
             {KeyCode::DownArrow, Event::Shift, {0, 12}},
         }) {
        key("", s.code, s.flags);
        EXPECT_EQ(selection(), s.selection) << "key " << s.code << " flags " << s.flags;
    }
    // Typing replaces the selection; undo brings it back; paste goes in at the caret.
    key("x");
    EXPECT_EQ(field->stringValue(), "x");
    EXPECT_TRUE(field->undo());
    EXPECT_EQ(field->stringValue(), "Plan the day");
    field->setSelectedRange(5, 3);
    EXPECT_TRUE(field->copy());
    key("", KeyCode::End);
    key(" ");
    EXPECT_TRUE(field->paste());
    EXPECT_EQ(field->stringValue(), "Plan the day the");
    EXPECT_TRUE(field->undo());
    EXPECT_EQ(field->stringValue(), "Plan the day ");
}

TEST_F(TextEditingTest, TheMousePlacesTheCaretAndSelectsByDragShiftAndMultipleClicks)
{
    field->setStringValue("Plan the day");
    click({at(5) + 1, 212});
    EXPECT_EQ(window->firstResponder(), field.get());
    EXPECT_EQ(selection(), (P{5, 0}));
    mouse(Event::Type::LeftMouseDown, {at(5) + 3, 212}); // nearer to 5 than to 6
    mouse(Event::Type::LeftMouseDragged, {at(8), 212});
    mouse(Event::Type::LeftMouseUp, {at(8), 212});
    EXPECT_EQ(selection(), (P{5, 3}));
    click({205, 212}, Event::Shift); // beyond the text: to its end
    EXPECT_EQ(selection(), (P{5, 7}));
    click({at(7), 212}, Event::Shift);
    EXPECT_EQ(selection(), (P{5, 2}));
    click({at(10), 212}, 0, 2);
    EXPECT_EQ(selection(), (P{9, 3}));
    click({at(1), 212}, 0, 3);
    EXPECT_EQ(selection(), (P{0, 12}));
    // A label that cannot be selected leaves clicks to the views behind it.
    field->setSelectable(false);
    EXPECT_FALSE(field->isEditable());
    window->makeFirstResponder(nullptr);
    click({at(2), 212});
    EXPECT_EQ(window->firstResponder(), window.get());
}

// selectText gives a field holding text the keyboard with that text selected, as the desktop
// does when a program puts the keyboard in an entry: typing replaces the text, End or a
// click keeps it. Making the field first responder alone leaves the caret where it was.
TEST_F(TextEditingTest, AFieldGivenTheKeyboardBySelectTextHasItsTextSelected)
{
    struct Case {
        const char* name;
        bool selectText; // or only made first responder
        std::function<void()> before; // what the person does before typing "-"
        const char* typed;
    };
    const std::vector<Case> cases{
        {"typing replaces it", true, [] {}, "-"},
        {"End keeps it", true, [this] { key("", KeyCode::End); }, "Plan the day-"},
        {"a click keeps it", true, [this] { click({at(4) + 1, 212}); }, "Plan- the day"},
        {"first responder alone", false, [] {}, "Plan the day-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->makeFirstResponder(nullptr);
        field->setStringValue("Plan the day");
        if (c.selectText) {
            ASSERT_TRUE(field->selectText());
            EXPECT_EQ(selection(), (P{0, 12}));
        } else {
            ASSERT_TRUE(window->makeFirstResponder(field.get()));
            EXPECT_EQ(selection(), (P{12, 0}));
        }
        EXPECT_EQ(window->firstResponder(), field.get());
        c.before();
        key("-");
        EXPECT_EQ(field->stringValue(), c.typed);
    }
    // A label cannot take the keyboard: it stays where it was, and nothing is selected.
    auto label = std::make_shared<TextField>(Rect{10, 100, 200, 24});
    window->contentView()->addSubview(label);
    label->setStringValue("Today");
    label->setSelectable(false);
    EXPECT_FALSE(label->selectText());
    EXPECT_EQ(window->firstResponder(), field.get());
    EXPECT_EQ(label->editor().selectionLength(), 0u);
    // Nor can a field in no window: it says so, and its text is left as it was.
    auto alone = std::make_shared<TextField>(Rect{10, 100, 200, 24});
    alone->setStringValue("Tomorrow");
    EXPECT_FALSE(alone->selectText());
    EXPECT_EQ(alone->editor().selectionLength(), 0u);
    EXPECT_EQ(window->firstResponder(), field.get());
}

// A text that fits the field shows whole, also where it is wider than the space between the
// field's insets: selected by selectText (as a refused entry is), with the caret after it,
// and in a field no longer edited. Its first letters draw as in a field wide enough for it.
TEST_F(TextEditingTest, ATextThatFitsTheFieldShowsWholeWhereverTheCaretIs)
{
    // Four 13-point characters are 26 points wide; a field 29 wide without a frame keeps
    // 2 points of inset on either side, so that 25 lie between them.
    auto narrow = std::make_shared<TextField>(Rect{10, 100, 29, 24});
    auto wide = std::make_shared<TextField>(Rect{10, 40, 200, 24});
    for (const auto& f : {narrow, wide}) {
        f->setBezeled(false);
        f->setStringValue("abcd");
        window->contentView()->addSubview(f);
    }
    // The field's first 20 columns, where its first letters stand.
    const auto firstLetters = [&](const TextField& f) {
        std::vector<std::uint32_t> pixels;
        for (int y = static_cast<int>(f.frame().minY()); y < static_cast<int>(f.frame().maxY()); ++y)
            for (int x = 10; x < 30; ++x)
                pixels.push_back(pixel(x, y));
        return pixels;
    };
    struct Case {
        const char* name;
        std::function<void(TextField&)> show;
    };
    const std::vector<Case> cases{
        {"selected", [](TextField& f) { EXPECT_TRUE(f.selectText()); }},
        {"caret after it", [this](TextField& f) {
             EXPECT_TRUE(f.selectText());
             key("", KeyCode::End);
         }},
        {"not edited", [this](TextField&) { window->makeFirstResponder(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show(*wide);
        const auto whole = firstLetters(*wide);
        c.show(*narrow);
        EXPECT_TRUE(firstLetters(*narrow) == whole) << "the first letters are cut or moved";
    }
}

TEST_F(TextEditingTest, TheCaretBlinksOnTheRunLoopOnlyWhileTheFieldHasTheFocus)
{
    // Spaces only: the real font's glyphs would mark the pixels looked at.
    field->setStringValue("      ");
    EXPECT_FALSE(field->isCaretShown());
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    field->setSelectedRange(1, 0);
    const auto caretColumn = [&] { return pixel(19, 212); }; // layout x 6.5, on the pixel grid
    // The desktop's default rhythm: shown for 0.8 s, hidden for 0.4 s.
    EXPECT_TRUE(field->isCaretShown());
    EXPECT_EQ(caretColumn(), 0x000000u);
    loop.advance(799ms);
    EXPECT_TRUE(field->isCaretShown());
    loop.advance(1ms);
    EXPECT_FALSE(field->isCaretShown());
    EXPECT_EQ(caretColumn(), 0xffffffu);
    loop.advance(399ms);
    EXPECT_FALSE(field->isCaretShown());
    loop.advance(1ms);
    EXPECT_TRUE(field->isCaretShown());
    loop.advance(400ms);
    key(" "); // a keystroke shows the caret and starts the phase again
    loop.advance(799ms);
    EXPECT_TRUE(field->isCaretShown());
    loop.advance(1ms);
    EXPECT_FALSE(field->isCaretShown());

    // The selection is drawn instead of the caret, under the text.
    field->setSelectedRange(1, 4);
    EXPECT_FALSE(field->isCaretShown());
    std::uint32_t highlight = pixel(int(at(3)), 212);
    EXPECT_EQ(highlight & 0xff, 0xffu);
    EXPECT_NEAR(double((highlight >> 16) & 0xff), 0.70 * 255, 1);
    // Other windows being key makes it grey; losing the focus hides it.
    window->makeFirstResponder(nullptr);
    EXPECT_EQ(pixel(int(at(3)), 212), 0xffffffu);
    loop.run_until_idle();
    EXPECT_EQ(loop.scheduled_timer_count(), 0u);

    // A focused field taken out of its window stops blinking at the next tick.
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    field->removeFromSuperview();
    loop.advance(800ms);
    EXPECT_EQ(loop.scheduled_timer_count(), 0u);
}

namespace {
// The desktop's caret settings for one test; the defaults again after it.
class DesktopCaret {
public:
    explicit DesktopCaret(const CaretBlink& blink) { CaretBlink::setCurrent(blink); }
    ~DesktopCaret() { CaretBlink::setCurrent({}); }
};
} // namespace

// A failing comparison of caret settings says what they are.
TEST(CaretBlinkText, SaysWhetherTheCaretBlinksItsCycleAndItsTimeout)
{
    EXPECT_EQ(::testing::PrintToString(CaretBlink {}), "{blinks, cycle 1200 ms, rests after 10 s}");
    EXPECT_EQ(::testing::PrintToString(CaretBlink { false, 900ms, 3s }), "{never blinks, cycle 900 ms, rests after 3 s}");
}

// The caret follows the desktop's settings: a cycle two thirds shown and one third hidden,
// and once the timeout has passed without a key or a click it stops, shown, with no timer
// left to wake the program; turned off (or a timeout of zero) it never blinks at all.
TEST_F(TextEditingTest, TheCaretBlinksAsTheDesktopSaysAndRestsShownAfterItsTimeout)
{
    struct Look {
        std::chrono::milliseconds at; // since the field took the keyboard
        bool shown;
        bool timer;
    };
    struct Case {
        const char* name;
        CaretBlink blink;
        std::vector<Look> looks;
    };
    const Case cases[] = {
        { "the defaults", {},
            { { 799ms, true, true }, { 800ms, false, true }, { 1200ms, true, true }, { 9200ms, false, true }, { 9600ms, true, true },
                { 10399ms, true, true }, { 10400ms, true, false }, { 70s, true, false } } },
        { "a short cycle and timeout", { true, 600ms, 2s },
            { { 399ms, true, true }, { 400ms, false, true }, { 600ms, true, true }, { 1600ms, false, true }, { 2199ms, true, true },
                { 2200ms, true, false } } },
        { "a timeout ending on a hidden phase", { true, 1200ms, 1s }, { { 800ms, false, true }, { 1199ms, false, true }, { 1200ms, true, false } } },
        { "blinking turned off", { false, 1200ms, 10s }, { { 0ms, true, false }, { 5s, true, false } } },
        { "a timeout of zero", { true, 1200ms, 0s }, { { 0ms, true, false }, { 5s, true, false } } },
        { "a timeout of never", { true, 1200ms, std::chrono::seconds(2147483647) }, { { 3600s, true, true }, { 3600s + 800ms, false, true } } },
    };
    field->setStringValue("      ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopCaret desktop(c.blink);
        ASSERT_TRUE(window->makeFirstResponder(field.get()));
        field->setSelectedRange(1, 0);
        const auto start = loop.now();
        for (const Look& look : c.looks) {
            loop.advance(start + look.at - loop.now());
            EXPECT_EQ(field->isCaretShown(), look.shown) << "at " << look.at.count() << " ms";
            EXPECT_EQ(loop.scheduled_timer_count(), look.timer ? 1u : 0u) << "at " << look.at.count() << " ms";
        }
        EXPECT_EQ(pixel(19, 212), c.looks.back().shown ? 0x000000u : 0xffffffu);
        window->makeFirstResponder(nullptr);
        loop.run_until_idle();
    }
}

// A resting caret blinks again at the next key or click in its field, or when its window
// gets the keyboard back (made key again, or the application shown or made active again
// with it key), and rests again once the timeout has passed since.
TEST_F(TextEditingTest, ARestingCaretBlinksAgainAtTheNextKeyOrClickOrWhenItsWindowGetsTheKeyboardBack)
{
    field->setStringValue("Plan");
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    // Drawing waits for a timer of no delay: the blink's is the one left after it.
    const auto timerRuns = [&] {
        loop.run_until_idle();
        return loop.scheduled_timer_count() == 1;
    };
    const auto restsAfter = [&](std::chrono::milliseconds time) {
        loop.advance(time - 1ms);
        const bool blinking = timerRuns();
        loop.advance(1ms);
        return blinking && loop.scheduled_timer_count() == 0 && field->isCaretShown();
    };
    const auto blinksAgain = [&] {
        const bool shownAtOnce = field->isCaretShown() && timerRuns();
        loop.advance(800ms);
        return shownAtOnce && !field->isCaretShown();
    };
    EXPECT_TRUE(restsAfter(10400ms));
    struct Wake {
        const char* name;
        std::function<void()> act;
    };
    auto other = std::make_shared<Window>(Rect{500, 0, 100, 100});
    for (const Wake& wake : std::vector<Wake>{
             { "a letter typed", [&] { key("s"); } },
             { "End", [&] { key("", KeyCode::End); } },
             { "a click", [&] { click({at(2) + 1, 212}); } },
             { "the window key again", [&] {
                  other->makeKeyAndOrderFront();
                  loop.run_until_idle();
                  EXPECT_EQ(loop.scheduled_timer_count(), 0u);
                  window->makeKeyWindow();
              } },
             { "the window shown again", [&] {
                  window->orderOut();
                  window->makeKeyAndOrderFront();
              } },
             // The window stays key through these: only the application changes.
             { "the application hidden and shown again", [&] {
                  Application::shared().hide();
                  Application::shared().activateIgnoringOtherApps(true);
              } },
             { "the application active again after another program", [&] {
                  Application::shared().deactivate();
                  Application::shared().activateIgnoringOtherApps(true);
              } },
         }) {
        SCOPED_TRACE(wake.name);
        wake.act();
        EXPECT_TRUE(blinksAgain());
        // Counted from the wake: 10.4 s in all, 0.8 s of it gone.
        EXPECT_TRUE(restsAfter(9600ms));
    }
    // A key typed while it blinks counts the timeout from then on.
    key("", KeyCode::Home);
    loop.advance(5s);
    key("", KeyCode::End);
    EXPECT_TRUE(restsAfter(10400ms));
    // A selection shows no caret, so nothing blinks while it stands.
    key("", KeyCode::LeftArrow, Event::Shift);
    EXPECT_FALSE(field->isCaretShown());
    loop.advance(800ms);
    EXPECT_EQ(loop.scheduled_timer_count(), 0u);
    key("", KeyCode::End);
    EXPECT_TRUE(blinksAgain());
    // Blinking turned off on the desktop while the caret blinks: it rests at the next turn.
    {
        DesktopCaret off({ false, 1200ms, 10s });
        loop.advance(400ms);
        EXPECT_TRUE(field->isCaretShown());
        EXPECT_EQ(loop.scheduled_timer_count(), 0u);
        key("s");
        loop.run_until_idle();
        EXPECT_EQ(loop.scheduled_timer_count(), 0u);
    }
}

TEST_F(TextEditingTest, ALongTextShowsItsStartUnlessTheFieldIsBeingEdited)
{
    // Sixty characters, 390 points: the 200-point field shows about thirty of them.
    const std::string longText(60, 'w');
    // A label given a long text shows its start: a click lands on the character under it.
    field->setEditable(false);
    field->setStringValue(longText);
    window->displayIfNeeded();
    {
        // Its cut end is "…", measured as drawn: the last points inside the field hold the
        // dots on the baseline, not a letter cut through.
        auto fixed = TextMeasurer::install(std::make_shared<PangoTextMeasurer>());
        field->setNeedsDisplay();
        const std::uint32_t paper = pixel(12, 221);
        int rightmost = 0;
        for (int y = 202; y < 222; ++y)
            for (int x = 150; x < 206; ++x)
                if (pixel(x, y) != paper)
                    rightmost = std::max(rightmost, x);
        EXPECT_GT(rightmost, 190);
        std::set<int> inkedRows;
        for (int y = 202; y < 222; ++y)
            for (int x = rightmost - 4; x <= rightmost; ++x)
                if (pixel(x, y) != paper)
                    inkedRows.insert(y);
        TextMeasurer::install(fixed);
        field->setNeedsDisplay();
        EXPECT_FALSE(inkedRows.empty());
        EXPECT_LE(inkedRows.size(), 4u) << "a letter cut at the edge";
        EXPECT_EQ(field->stringValue(), longText);
    }
    click({at(2) + 1, 212});
    EXPECT_EQ(selection(), (P{2, 0}));
    // While being edited the field follows the caret to the end ...
    field->setEditable(true);
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    key("", KeyCode::End);
    window->displayIfNeeded();
    click({at(2) + 1, 212});
    EXPECT_GT(selection().first, 20u);
    // ... and shows its start again once the focus has moved on.
    window->makeFirstResponder(nullptr);
    window->displayIfNeeded();
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    click({at(3) + 1, 212});
    EXPECT_EQ(selection(), (P{3, 0}));
}

// A field given a megabyte (a long task taken into a form) lays out and draws only the
// part around the caret: typing, clicking and redrawing measure a few times that part,
// and a click still lands on the character under it wherever the caret has gone.
TEST_F(TextEditingTest, AFieldHoldingAMegabyteMeasuresOnlyThePartAroundTheCaret)
{
    class CountingMeasurer final : public TextMeasurer {
    public:
        Size measure(std::string_view text, const Font& font, double wrapWidth = 0) const override
        {
            measured += text.size();
            return m_fixed.measure(text, font, wrapWidth);
        }
        double lineHeight(const Font& font) const override { return m_fixed.lineHeight(font); }
        mutable size_t measured = 0;

    private:
        FixedTextMeasurer m_fixed { 0.5, 1.25 };
    };
    auto counting = std::make_shared<CountingMeasurer>();
    auto fixed = TextMeasurer::install(counting);
    std::string text;
    while (text.size() < (1u << 20))
        text += "plan the day ";
    const size_t length = text.size();
    const size_t cheap = 40 * TextField::shownPart;
    auto measuredFor = [&](const std::function<void()>& step) {
        counting->measured = 0;
        step();
        window->displayIfNeeded();
        return counting->measured;
    };
    // Not being edited, the field shows the start of the text, where a click lands.
    EXPECT_LT(measuredFor([&] { field->setStringValue(text); }), cheap);
    EXPECT_LT(measuredFor([&] { click({ at(3) + 1, 212 }); }), cheap);
    EXPECT_EQ(selection(), (P { 3, 0 }));
    EXPECT_LT(measuredFor([&] { key("", KeyCode::End); }), cheap);
    EXPECT_LT(measuredFor([&] { key("x"); }), cheap);
    EXPECT_EQ(field->stringValue().size(), length + 1);
    // The caret at the end shows at the field's right edge; a click near the left edge
    // lands on the character drawn there.
    EXPECT_LT(measuredFor([&] { click({ at(2) + 1, 212 }); }), cheap);
    // About thirty characters show in the field's 194 points.
    EXPECT_GT(selection().first, length + 1 - 31);
    EXPECT_LT(selection().first, length + 1 - 25);
    // Going left past the part laid out: the caret stays at the left edge, where a click finds it.
    field->setSelectedRange(length - TextField::shownPart / 2, 0);
    window->displayIfNeeded();
    for (int i = 0; i < 10; ++i) {
        key("", KeyCode::LeftArrow);
        window->displayIfNeeded();
    }
    const size_t caret = length - TextField::shownPart / 2 - 10;
    EXPECT_LT(measuredFor([&] { click({ at(0) + 1, 212 }); }), cheap);
    EXPECT_EQ(selection(), (P { caret, 0 }));
    EXPECT_LT(measuredFor([&] { key("", KeyCode::Home); }), cheap);
    click({ at(3) + 1, 212 });
    EXPECT_EQ(selection(), (P { 3, 0 }));
    key("", KeyCode::End);
    EXPECT_EQ(selection(), (P { length + 1, 0 }));
    TextMeasurer::install(fixed);
}

TEST_F(TextEditingTest, TextViewsMoveBetweenWrappedAndBrokenLines)
{
    // 12-point text, 6 points a character; 60 points inside the padding hold ten.
    auto text = std::make_shared<TextView>(Rect{10, 10, 70, 100});
    window->contentView()->addSubview(text);
    text->setString("first line\nsecond");
    ASSERT_TRUE(window->makeFirstResponder(text.get()));
    EXPECT_EQ(text->editor().caret(), 17u);
    key("", KeyCode::UpArrow);
    EXPECT_EQ(text->editor().caret(), 6u);
    key("", KeyCode::DownArrow, Event::Shift);
    EXPECT_EQ(text->editor().selectedText(), "line\nsecond");
    key("", KeyCode::DownArrow);
    EXPECT_EQ(text->editor().caret(), 17u);
    key("\r", KeyCode::Return);
    key("x");
    EXPECT_EQ(text->string(), "first line\nsecond\nx");
    // A click on the second line, flipped coordinates inside: 15 points a line.
    click({10 + 5 + 6 * 2, 110 - 15 - 7});
    EXPECT_EQ(text->editor().caret(), 13u);
}
