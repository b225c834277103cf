/*
 * Checks the padded field box, a view that wraps an inner text field, insets it by side and
 * vertical padding, and passes text, editability, colour, target-action and focus on to it. Each
 * box is made by class name through the runtime and added to the fixture window. The inner frame
 * is recomputed by updateFieldFrame or on the window's next display pass, so a padding change
 * shows only after one of them. Focus asked of the box lands on the inner field, and when two
 * requests come within a short delay, the later one wins.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "app/controls/Palette.h"
#include "app/controls/QWButtonFooter.h"
#include "app/controls/QWNiceTextField.h"
#include "app/controls/QWTextField.h"
#include "platform/classes/PlatformValues.h"
#include "platform/views/Event.h"
#include "runtime/Dictionary.h"

using namespace qw;
using namespace qw::app;
using platform::Rect;
using runtime::Value;

namespace {

class PaddedFieldTest : public ControlsFixture {
protected:
    // Builds the box by name, sets its frame by message, takes a shared pointer to the native
    // object and adds it to the content view; the caller shares ownership with the view tree.
    std::shared_ptr<QWNiceTextField> field(Rect frame)
    {
        Value made = runtime::Runtime::instance().classNamed("QWNiceTextField").newInstance();
        made.send("setFrame:", {platform::rectValue(frame)});
        auto box = made.pointerAs<QWNiceTextField>();
        window->contentView()->addSubview(box);
        return box;
    }
};

TEST_F(PaddedFieldTest, AFreshFieldHasItsInsetsAndAnInvisibleInnerField)
{
    auto box = field({0, 0, 300, 40});
    EXPECT_EQ(box->sidePadding(), 10);
    // The negative default vertical padding puts the inner field's origin below the box's.
    EXPECT_EQ(box->vertPadding(), -3);
    EXPECT_EQ(box->field()->stringValue(), "");
    EXPECT_EQ(box->field()->floatText(), "");
    EXPECT_EQ(box->field()->focusRingType(), 1);
    EXPECT_EQ(box->field()->backgroundColor(), Palette::FieldBackground);
    // The inner field names the box both as its parent and as its superview.
    EXPECT_EQ(box->field()->parent(), box);
    EXPECT_EQ(box->field()->superview(), box.get());
}

TEST_F(PaddedFieldTest, TheFieldTakesTheBoundsInsetAndOffset)
{
    auto box = field({0, 0, 300, 40});
    box->updateFieldFrame();
    // From bounds (0, 0, 300, 40): x = 10, y = -3, width 300 − 2 × 10 = 280, and the height stays
    // the box's 40.
    EXPECT_EQ(box->field()->frame(), (Rect{10, -3, 280, 40}));

    // The padding is changed through the `vert_padding=` message, not a native setter.
    Value(box).send("vert_padding=", {Value(1)});
    box->setFrame({0, 0, 60, 30});
    EXPECT_EQ(box->field()->frame(), (Rect{10, -3, 280, 40})) << "a new padding waits for the next pass";
    window->displayIfNeeded();
    // After the pass: width 60 − 20 = 40, y is the new padding 1, and the height is the box's 30.
    EXPECT_EQ(box->field()->frame(), (Rect{10, 1, 40, 30}));

    // Styled before its constraints sized it: no negative width.
    auto empty = field({});
    empty->updateFieldFrame();
    // With zero-width bounds, 0 − 20 would give −20, so the width is clamped to 0.
    EXPECT_EQ(empty->field()->frame(), (Rect{10, -3, 0, 0}));
}

TEST_F(PaddedFieldTest, TheBoxPassesTheFieldsOperationsOn)
{
    auto box = field({0, 0, 300, 40});
    Value b(box);
    b.send("setStringValue:", {Value("Buy milk")});
    EXPECT_EQ(b.send("stringValue"), Value("Buy milk"));
    EXPECT_EQ(box->field()->stringValue(), "Buy milk");
    // The float-text setter answers with the value it stored.
    EXPECT_EQ(b.send("setFloatText:", {Value("<p>hint</p>")}), Value("<p>hint</p>"));
    EXPECT_EQ(b.send("floatText"), Value("<p>hint</p>"));
    b.send("setEditable:", {Value(false)});
    EXPECT_FALSE(box->field()->isEditable());
    b.send("setEditable:", {Value(true)});
    b.send("setTextColor:", {platform::colourValue(Palette::Sage)});
    EXPECT_EQ(box->field()->textColor(), Palette::Sage);
    b.send("setTarget:", {Value(target)});
    b.send("setAction:", {Value("get_to_work_action")});
    // The inner field is laid out before focus is asked for, as in the focus tests below.
    box->updateFieldFrame();
    ASSERT_TRUE(b.send("becomeFirstResponder").truthy());
    // Return in the focused inner field fires the target and action that were set on the box.
    key("\r", platform::KeyCode::Return);
    EXPECT_EQ(actions, std::vector<std::string>{"get_to_work_action"});
}

TEST_F(PaddedFieldTest, FocusByNameReachesTheWindowAndTypedKeysTheField)
{
    auto box = field({20, 300, 300, 40});
    box->updateFieldFrame();
    EXPECT_TRUE(Value(box).send("becomeFirstResponder").truthy());
    EXPECT_EQ(window->firstResponder(), box->field().get());
    key("h");
    // Keys typed before and after a pause both land in the inner field, and its caret stays shown.
    wait(50);
    key("i");
    EXPECT_EQ(box->field()->stringValue(), "hi");
    EXPECT_TRUE(box->field()->isCaretShown());
}

TEST_F(PaddedFieldTest, AFocusChangeWithinTheDelayWins)
{
    auto first = field({20, 300, 300, 40});
    auto second = field({20, 200, 300, 40});
    Value(first).send("becomeFirstResponder");
    // 20 ms is inside the focus delay; the 100 ms wait lets the second request settle.
    wait(20);
    Value(second).send("becomeFirstResponder");
    wait(100);
    EXPECT_EQ(window->firstResponder(), second->field().get());
    // The field that lost the race shows no caret and gets no typing.
    EXPECT_FALSE(first->field()->isCaretShown());
    key("x");
    EXPECT_EQ(second->field()->stringValue(), "x");
    EXPECT_EQ(first->field()->stringValue(), "");
}

TEST_F(PaddedFieldTest, ClickingAFooterButtonLeavesTheTypingInTheField)
{
    auto box = field({20, 300, 300, 40});
    box->updateFieldFrame();
    auto bar = QWButtonFooter::make({0, 0, 600, 55});
    bar->addButton(Value::dictionary({{Value::symbol("text"), Value("Get to Work")}, {Value::symbol("target"), Value(target)}}));
    bar->drawButtons();
    window->contentView()->addSubview(bar);

    // (100, 320) is inside the field at (20, 300, 300, 40); (300, 20) hits the footer bar at (0,
    // 0, 600, 55), where its one button is drawn.
    click({100, 320});
    wait(50);
    key("a");
    key("b");
    click({300, 20});
    key("c");
    EXPECT_EQ(box->field()->stringValue(), "abc");
    // The button's dictionary gives only text and target, yet the target receives
    // get_to_work_action; the click also leaves the typing in the field.
    EXPECT_EQ(actions, std::vector<std::string>{"get_to_work_action"});
}

} // namespace
