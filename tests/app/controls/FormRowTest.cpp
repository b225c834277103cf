/*
 * Tests the form-row controls. A row made by name is an opaque box with an empty label that can
 * switch to an alternate fill. Controls added inside its context join the row's view and can be
 * looked up by key. The note editor offers no completions and keeps taking keys after Escape.
 */
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "app/controls/Palette.h"
#include "app/controls/QWBox.h"
#include "app/controls/QWFormRow.h"
#include "app/controls/QWTextView.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/TextView.h"
#include "runtime/List.h"

using namespace qw;
using namespace qw::app;
using platform::Rect;
using runtime::Value;

namespace {

class FormRowTest : public ControlsFixture {};

TEST_F(FormRowTest, ARowIsAGreyBoxWithAnEmptyLabelAndALighterAlternate)
{
    Value row = runtime::Runtime::instance().classNamed("QWFormRow").newInstance();
    auto& box = row.send("view").as<QWBox>();
    EXPECT_EQ(box.fillColor(), Palette::FormRow);
    EXPECT_TRUE(box.isOpaque());
    // The label is fetched once here and read again after setLabel:, so setLabel: must update this
    // same label object.
    Value label = row.send("get", {Value::symbol("label")});
    EXPECT_EQ(label.send("string"), Value(""));
    // setAlt sent twice still leaves the alternate colour, so it sets the state rather than
    // toggling it.
    row.send("setAlt");
    row.send("setAlt");
    EXPECT_EQ(box.fillColor(), Palette::FormRowAlternate);

    row.send("setLabel:", {Value("Minutes")});
    row.send("setLabel:", {Value("Task")});
    EXPECT_EQ(label.send("string"), Value("Task"));
    // Setting an empty string clears the label rather than keeping the last text.
    row.send("setLabel:", {Value("")});
    EXPECT_EQ(label.send("string"), Value(""));
}

TEST_F(FormRowTest, ControlsJoinTheRowInsideItsContext)
{
    auto row = runtime::Runtime::instance().classNamed("QWFormRow").newInstance().pointerAs<QWFormRow>();
    Value root = row->view();
    Value added;
    // The block runs with the row's view as root, so the control it adds ends up in that view and
    // is stored under the minutes key.
    row->context(root, layout::StyleCall::block([&] {
        added = row->addControl(runtime::Runtime::instance().classNamed("QWNiceTextField").self(), Value::symbol("minutes"));
    }));
    EXPECT_EQ(added.as<platform::View>().superview(), &root.as<platform::View>());
    EXPECT_EQ(row->get(Value::symbol("minutes")), added);
}

TEST_F(FormRowTest, TheNoteEditorOffersNoCompletionsAndTypingGoesOn)
{
    auto editor = QWTextView::make({20, 20, 300, 200});
    window->contentView()->addSubview(editor);
    window->makeFirstResponder(editor.get());
    // The range is given as a two-entry list, with a nil selected-index argument.
    Value completions = Value(editor).send("completionsForPartialWordRange:indexOfSelectedItem:",
                                           {Value::list({0, 3}), Value()});
    EXPECT_TRUE(completions.asList().empty());
    for (const char* c : {"t", "o", "d"})
        key(c);
    key("\x1b", platform::KeyCode::Escape);
    key("o");
    EXPECT_EQ(editor->string(), "todo");
}

} // namespace
