/*
 * Tests the footer bar, whose button descriptions become equal-width buttons that send actions to
 * a target. When a description gives no action, the bar derives an id and a default action from
 * the title text. The footer helper builds a 55-high bar, adds every description, calls
 * drawButtons once and puts the bar in the window. describe builds a description holding the text,
 * the fixture's target and an optional explicit action. buttonsOf picks the button subviews out
 * from the separator and line boxes. Tests then click through the fixture's simulated pointer and
 * read the recorded actions, pixels, cursor and first responder.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "app/activity/SimpleTimer.h"
#include "app/controls/Palette.h"
#include "app/controls/QWButtonFooter.h"
#include "app/controls/QWFooterButton.h"
#include "common/LogCapture.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/TextField.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"

using namespace qw;
using namespace qw::app;
using platform::Rect;
using runtime::Value;

namespace {

class FooterBarTest : public ControlsFixture {
protected:
    // Every button is added before a single drawButtons call, the same order the layout test uses
    // when it works by message.
    std::shared_ptr<QWButtonFooter> footer(std::vector<Value> descriptions, double width = 600)
    {
        auto bar = QWButtonFooter::make({0, 0, width, 55});
        for (auto& d : descriptions)
            bar->addButton(d);
        bar->drawButtons();
        window->contentView()->addSubview(bar);
        return bar;
    }
    Value describe(const std::string& text, Value action = Value())
    {
        // Description keys are runtime symbols; the action key is set only when one is given, so
        // otherwise the bar's derived action is what gets tested.
        Value d = Value::dictionary({{Value::symbol("text"), Value(text)}, {Value::symbol("target"), Value(target)}});
        if (!action.isNil())
            d.asDictionary().set(Value::symbol("action"), action);
        return d;
    }
    std::vector<std::shared_ptr<QWFooterButton>> buttonsOf(const QWButtonFooter& bar)
    {
        std::vector<std::shared_ptr<QWFooterButton>> found;
        // The bar also holds plain boxes for the separators and the top line; the cast skips
        // those.
        for (auto& v : bar.subviews())
            if (auto b = std::dynamic_pointer_cast<QWFooterButton>(v))
                found.push_back(b);
        return found;
    }
};

TEST_F(FooterBarTest, TitlesGiveIdsAndTheActionsReachTheTarget)
{
    struct Case {
        const char* title;
        const char* id;  // nullptr: no id
        const char* sent;  // nullptr: nothing answers
    };
    // Runs of spaces collapse to one underscore and outer spaces are dropped, while a tab is
    // removed outright, giving getto_work, which the target does not answer. The escaped bytes
    // yield caf_ol. Punctuation alone gives an empty id whose action _action is still sent. An
    // empty title gives no id at all.
    const Case cases[] = {
        {"Get to Work", "get_to_work", "get_to_work_action"},
        {"Task Complete!", "task_complete", "task_complete_action"},
        {"I'm Done for the Day!", "im_done_for_the_day", "im_done_for_the_day_action"},
        {"Start typing to write a ZaradiDazo", "start_typing_to_write_a_zaradidazo",
         "start_typing_to_write_a_zaradidazo_action"},
        {"  Get   to  Work ", "get_to_work", "get_to_work_action"},
        {"Get\tto Work", "getto_work", nullptr},
        {"Caf\xc3\xa9 Ol\xc3\xa9", "caf_ol", nullptr},
        {"?!...", "", "_action"},
        {"Empty", "empty", "empty_action"},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        actions.clear();
        auto bar = footer({describe(c.title)});
        // The id is read from the first entry of the bar's buttons list.
        Value id = bar->buttons().asList().at(0).asDictionary().get(Value::symbol("id"));
        if (c.id) {
            EXPECT_EQ(id, Value::symbol(c.id));
        } else {
            EXPECT_TRUE(id.isNil());
        }
        auto button = buttonsOf(*bar).at(0);
        // Capture starts just before the click, so only log lines from the click are counted.
        platform::LogCapture log;
        // With one button filling the 600-wide bar, x 300 is inside it.
        click({300, 20});
        // An action nothing answers does nothing but say so.
        EXPECT_EQ(log.contains("nothing answers"), c.id && !c.sent);
        if (c.sent) {
            EXPECT_EQ(actions, std::vector<std::string>{c.sent});
        } else {
            EXPECT_TRUE(actions.empty());
        }
        // A title that yields no id leaves the button with no target and no action.
        if (!c.id) {
            EXPECT_EQ(button->target(), nullptr);
            EXPECT_EQ(button->action(), "");
        }
        // Removing each bar keeps the next case's click from landing on an earlier bar.
        bar->removeFromSuperview();
    }
}

TEST_F(FooterBarTest, AGivenActionWinsAndADescriptionWithoutTextIsInert)
{
    footer({describe("Continue", Value::symbol("nextSection"))});
    click({300, 20});
    EXPECT_EQ(actions, std::vector<std::string>{"nextSection"});

    actions.clear();
    // The second bar sits at y 100 so it does not overlap the first, and the click at y 120
    // reaches it.
    auto bar = QWButtonFooter::make({0, 100, 600, 55});
    bar->addButton(Value::dictionary({{Value::symbol("target"), Value(target)}}));
    bar->drawButtons();
    window->contentView()->addSubview(bar);
    auto inert = buttonsOf(*bar).at(0);
    // A description without text gives a button with no action, yet it still takes the normal
    // footer background.
    EXPECT_EQ(inert->action(), "");
    EXPECT_EQ(inert->backgroundColor(), Palette::FooterBackground);
    click({300, 120});
    EXPECT_TRUE(actions.empty());
}

TEST_F(FooterBarTest, ButtonsShareTheWidthWithSeparatorsBetweenAndALineOnTop)
{
    for (int count : {3, 7}) {
        SCOPED_TRACE(count);
        std::vector<Value> ds;
        for (int i = 0; i < count; ++i)
            ds.push_back(describe("Button " + std::to_string(i)));
        auto bar = footer(ds);
        // Three buttons are 200 wide each; seven are 600 / 7, about 85.71.
        const double w = 600.0 / count;
        auto buttons = buttonsOf(*bar);
        ASSERT_EQ(buttons.size(), size_t(count));
        std::vector<Rect> lines;
        for (auto& v : bar->subviews())
            if (!std::dynamic_pointer_cast<QWFooterButton>(v)) {
                lines.push_back(v->frame());
                EXPECT_EQ(static_cast<platform::Box&>(*v).fillColor(), Palette::FooterLine);
            }
        // There are count - 1 separators plus one top line, so count boxes in all.
        ASSERT_EQ(lines.size(), size_t(count));
        for (int i = 0; i < count; ++i) {
            // Buttons are laid side by side from x 0; with three they start at 0, 200 and 400.
            EXPECT_EQ(buttons[i]->frame(), (Rect{i * w, 0, w, 55}));
            if (i + 1 < count) {
                // Each separator is one point wide at the right edge of its button, so with three
                // buttons they sit at x 200 and 400.
                EXPECT_EQ(lines[i], (Rect{i * w + w, 0, 1, 55}));
            }
        }
        // The top line fills the bar's last row, y 54 of the 55 points, across all 600.
        EXPECT_EQ(lines.back(), (Rect{0, 54, 600, 1}));
        // Stacking: the buttons, the separators above them, the top line last.
        EXPECT_EQ(bar->subviews().back()->frame(), (Rect{0, 54, 600, 1}));
        // The buttons come first among the subviews, so index count is the first separator, at x
        // w.
        EXPECT_EQ(bar->subviews()[count]->frame(), (Rect{w, 0, 1, 55}));
        EXPECT_EQ(bar->borderType(), platform::Box::NoBorder);
        // The bar keeps itself borderless even when asked for a line border.
        bar->setBorderType(platform::Box::LineBorder);
        EXPECT_EQ(bar->borderType(), platform::Box::NoBorder);
        // The pixels, on whole points: the separator's column and the top row show.
        if (count == 3) {
            // With three buttons, the column at x 200 and the row at y 54 show the line colour,
            // while x 205, y 20 shows the button's own fill.
            EXPECT_EQ(pixel(200, 20), 0xe6e6e6u);
            EXPECT_EQ(pixel(205, 54), 0xe6e6e6u);
            EXPECT_EQ(pixel(205, 20), 0xfbfaf4u);
        }
        bar->removeFromSuperview();
    }
}

TEST_F(FooterBarTest, TitlesUseTheirFontSizeAndTheTitleColour)
{
    Value big = describe("Get to Work");
    // The font size is given as an integer value; the second button has none and falls back to 13.
    big.asDictionary().set(Value::symbol("fontSize"), Value(std::int64_t(17)));
    auto bar = footer({big, describe("Stop Early")});
    auto buttons = buttonsOf(*bar);
    auto attrs = buttons[0]->attributedTitle()->attributesAt(0);
    EXPECT_EQ(attrs.font->pointSize(), 17);
    EXPECT_EQ(*attrs.foregroundColor, Palette::FooterTitle);
    EXPECT_EQ(attrs.alignment, platform::TextAlignment::Center);
    EXPECT_EQ(buttons[1]->attributedTitle()->attributesAt(0).font->pointSize(), 13);
}

TEST_F(FooterBarTest, AHeldButtonKeepsThePressedColourUntilItsPressEnds)
{
    auto bar = footer({describe("Get to Work"), describe("Task Complete!")});
    auto button = buttonsOf(*bar).at(0);
    bool ticked = false;
    // A one-second timer is started before the press, to show the run loop keeps firing while the
    // pointer is held down.
    app::waitSecondsAnd(1, [&] { ticked = true; });

    down({100, 20});
    EXPECT_EQ(button->backgroundColor(), Palette::FooterPressed);
    // Waiting 10 and then 1000 passes the timer's second while the button is still down.
    wait(10);
    wait(1000);
    EXPECT_TRUE(ticked) << "timers fire while the button is held";
    EXPECT_EQ(button->backgroundColor(), Palette::FooterPressed);
    EXPECT_EQ(pixel(100, 10), 0xf9f8f4u);
    // Release brings back the normal colour and sends the derived action.
    up({100, 20});
    EXPECT_EQ(button->backgroundColor(), Palette::FooterBackground);
    EXPECT_EQ(actions, std::vector<std::string>{"get_to_work_action"});
    // The colour change after release is final; a later wait does not bring the pressed colour
    // back.
    wait(20);
    EXPECT_EQ(button->backgroundColor(), Palette::FooterBackground);

    // A drag out of the button ends the press's colour at once.
    down({100, 20});
    // Dragging out drops the pressed colour at once, and the release outside adds no action, so
    // the count stays at 1.
    drag({100, 200});
    EXPECT_EQ(button->backgroundColor(), Palette::FooterBackground);
    up({100, 200});
    EXPECT_EQ(actions.size(), 1u);

    // A quick click: the shot after the release finds the colour restored already.
    click({100, 20});
    // click presses and releases at once, and 10 later the normal colour is already back.
    wait(10);
    EXPECT_EQ(button->backgroundColor(), Palette::FooterBackground);
}

TEST_F(FooterBarTest, AClickLeavesTheFocusAndTheHandShowsOverTheButtons)
{
    auto field = std::make_shared<platform::TextField>(Rect{100, 300, 200, 24});
    window->contentView()->addSubview(field);
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    footer({describe("Get to Work")});
    click({300, 20});
    // The button does not take focus, so the text field stays first responder after the click.
    EXPECT_EQ(window->firstResponder(), field.get());
    EXPECT_EQ(actions, std::vector<std::string>{"get_to_work_action"});

    // The cursor is a pointing hand only while over a button and turns back to the arrow away from
    // the bar.
    move({300, 20});
    EXPECT_EQ(window->currentCursor(), platform::Cursor::PointingHand);
    move({300, 200});
    EXPECT_EQ(window->currentCursor(), platform::Cursor::Arrow);
}

TEST_F(FooterBarTest, StyledByNameFromALayout)
{
    auto& rt = runtime::Runtime::instance();
    Value bar = rt.classNamed("QWButtonFooter").newInstance();
    bar.send("setFrame:", {platform::rectValue({0, 0, 400, 55})});
    bar.send("addButton:", {describe("Get to Work")});
    bar.send("addButton:", {describe("Task Complete!")});
    bar.send("drawButtons");
    // Built by name with newInstance and setFrame:, the bar answers the same messages the helper
    // uses directly.
    EXPECT_EQ(bar.send("buttons").asList().size(), 2u);
    auto& box = bar.as<QWButtonFooter>();
    // The bar is a custom box with an empty title.
    EXPECT_EQ(box.boxType(), platform::Box::Custom);
    EXPECT_EQ(box.title(), "");
    // Two buttons share 400 points, so the second starts at x 200 and is 200 wide.
    EXPECT_EQ(buttonsOf(box).at(1)->frame(), (Rect{200, 0, 200, 55}));
}

} // namespace
