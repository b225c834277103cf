/*
 * Tests how TextField and TextView take text in a window provided by ControlFixture: input-method
 * composition and commit, the delegate's end-of-editing call, Escape word completion, the
 * placeholder set through a field's cell, and a text view that grows inside a scroll view. Each
 * test starts with two fields, with field as first responder and other there only to take focus
 * away. Input arrives through the fixture's key calls or through client(), which reaches the same
 * responder by its TextInputClient interface. Delegates are runtime classes defined by name, whose
 * selectors run lambdas that record into test locals.
 */
#include <gtest/gtest.h>

#include "platform/controls/ControlFixture.h"
#include "platform/controls/ScrollView.h"
#include "platform/controls/TextField.h"
#include "platform/controls/TextInputClient.h"
#include "platform/controls/TextView.h"
#include "platform/foundation/NotificationCenter.h"
#include "runtime/Call.h"

using namespace qw::platform;
using qw::runtime::Call;
using qw::runtime::Runtime;
using qw::runtime::Value;

class TextInputTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        field = std::make_shared<TextField>(Rect{10, 200, 300, 30});
        window->contentView()->addSubview(field);
        other = std::make_shared<TextField>(Rect{10, 100, 300, 30});
        window->contentView()->addSubview(other);
        // client() casts whatever the window's first responder is, so field must hold focus before
        // any test calls it.
        window->makeFirstResponder(field.get());
    }
    // What the desktop host does with its input method's events.
    TextInputClient& client() { return *dynamic_cast<TextInputClient*>(window->firstResponder()); }

    std::shared_ptr<TextField> field;
    std::shared_ptr<TextField> other;
};

TEST_F(TextInputTest, APreeditStandsInForTheSelectionUntilCommittedAsOneUndoableChange)
{
    int changes = 0;
    auto token = NotificationCenter::default_center().add_observer(TextField::TextDidChangeNotification, Value(field),
                                                                   [&](const Notification&) { ++changes; });
    for (const char* c : {"c", "a", "f", "e", " "})
        key(c);
    // Cleared after typing so the count below covers only the composition and its commit.
    changes = 0;
    client().setMarkedText("ni", 2);
    client().setMarkedText("nih", 3);
    EXPECT_TRUE(client().hasMarkedText());
    EXPECT_EQ(field->stringValue(), "cafe nih");
    // Offsets 5 to 8: the five typed characters "cafe " come first, then the three marked ones
    // "nih".
    EXPECT_EQ(field->editor().compositionRange(), (std::pair<size_t, size_t>{5, 8}));
    // Marked text shows in the string without posting a change notification.
    EXPECT_EQ(changes, 0);
    client().commitText("日本");
    EXPECT_FALSE(client().hasMarkedText());
    EXPECT_EQ(field->stringValue(), "cafe 日本");
    EXPECT_EQ(changes, 1);
    // The commit is one undo step: the whole "日本" goes, and none of the preedit stages come back.
    field->undo();
    EXPECT_EQ(field->stringValue(), "cafe ");

    // An empty preedit cancels; focus leaving keeps the preedit as typed.
    client().setMarkedText("x", 1);
    client().setMarkedText("", 0);
    EXPECT_EQ(field->stringValue(), "cafe ");
    client().setMarkedText("zz", 2);
    // The caret rect is in window coordinates; after the marked text it lies inside field's frame
    // and right of its left edge at x 10.
    Rect caret = client().caretRectInWindow();
    EXPECT_GT(caret.minX(), 10);
    EXPECT_TRUE(field->frame().contains(caret.center()));
    window->makeFirstResponder(other.get());
    EXPECT_EQ(field->stringValue(), "cafe zz");
    EXPECT_FALSE(field->hasMarkedText());
    // The observer's lambda holds changes by reference, so it must be removed before the test's
    // locals go away.
    NotificationCenter::default_center().remove_observer(token);
}

TEST_F(TextInputTest, LeavingAnEditableFieldEndsEditingForTheDelegate)
{
    auto& rt = Runtime::instance();
    auto& cls = rt.defineClass("TextInputTestDelegate", &rt.classNamed("NSObject"));
    std::vector<std::string> heard;
    // The callback receives the notification as its first argument, and the test records the
    // notification's name.
    cls.define("controlTextDidEndEditing:", [&](const Call& c) {
        heard.push_back(c.arg(0).send("name").asText());
        return Value();
    });
    // The field's delegate is set to a shared pointer to the instance the runtime created.
    auto delegate = cls.newInstance().asObject().shared_from_this();
    field->setDelegate(delegate);
    key("x");
    window->makeFirstResponder(other.get());
    EXPECT_EQ(heard, std::vector<std::string>{"NSControlTextDidEndEditingNotification"});
    // Once the field is not editable, gaining and losing focus must not call the delegate again,
    // so one entry stays.
    field->setEditable(false);
    window->makeFirstResponder(field.get());
    window->makeFirstResponder(other.get());
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(TextInputTest, EscapeCompletesTheWordFromTheTextOrFromWhatTheDelegateOffers)
{
    for (const char* c : {"p", "l", "a", "n", " ", "p", "l"})
        key(c);
    // Escape completes the partial word "pl" from "plan", which is already in the text.
    key("\x1b", KeyCode::Escape);
    EXPECT_EQ(field->stringValue(), "plan plan");

    // A delegate that offers nothing, as the screens' fields do.
    auto& rt = Runtime::instance();
    auto& cls = rt.defineClass("NoCompletions", &rt.classNamed("NSObject"));
    Value offered;
    // Argument 2 holds the candidates the field found, one here; argument 3's first element is 10,
    // where "p" starts after "plan plan ".
    cls.define("control:textView:completions:forPartialWordRange:indexOfSelectedItem:", [&](const Call& c) {
        offered = c.arg(2);
        EXPECT_EQ(c.arg(3).asList().at(0).asInteger(), 10);
        // An empty answer leaves the partial word as typed.
        return Value::list();
    });
    auto delegate = cls.newInstance().asObject().shared_from_this();
    field->setDelegate(delegate);
    for (const char* c : {" ", "p"})
        key(c);
    key("\x1b", KeyCode::Escape);
    EXPECT_EQ(field->stringValue(), "plan plan p");
    EXPECT_EQ(offered.asList().size(), 1u);

    // A text view class of the program that answers no completions by name.
    auto& view = rt.defineClass("QuietTextView", &rt.classNamed("NSTextView"));
    // The override is found by selector, so complete() on this subclass gets no candidates and
    // returns false, while the plain TextView below completes "no" to "note".
    view.define("completionsForPartialWordRange:indexOfSelectedItem:", [](const Call&) { return Value::list(); });
    // Created by alloc and init messages so the instance belongs to the class defined above.
    Value text = Value(view.shared_from_this()).send("alloc").send("init");
    auto& t = text.as<TextView>();
    t.setString("note no");
    EXPECT_FALSE(t.complete());
    EXPECT_EQ(t.string(), "note no");
    auto plain = std::make_shared<TextView>();
    plain->setString("note no");
    EXPECT_TRUE(plain->complete());
    EXPECT_EQ(plain->string(), "note note");
}

TEST_F(TextInputTest, ThePlaceholderIsSetOnTheFieldsCell)
{
    // The placeholder is sent to the cell by message and read back from the field.
    Value(field).send("cell").send("setPlaceholderString:", {Value("What’s your task?")});
    EXPECT_EQ(field->placeholderString(), "What’s your task?");
}

TEST_F(TextInputTest, ANoteInAScrollViewGrowsWithItsTextAndKeepsTheCaretInView)
{
    auto scroll = std::make_shared<ScrollView>(Rect{20, 20, 200, 60});
    scroll->setBorderType(ScrollView::NoBorder);
    scroll->setHasVerticalScroller(true);
    auto note = std::make_shared<TextView>(Rect{0, 0, 100, 10});
    note->setFont(Font::system(10)); // lines 12.5 high
    scroll->setDocumentView(note);
    window->contentView()->addSubview(scroll);
    // With no border, the document view is resized from 100 by 10 to the scroll view's 200 by 60.
    EXPECT_EQ(note->frame().size, (Size{200, 60}));
    window->makeFirstResponder(note.get());
    for (int i = 0; i < 8; ++i) {
        key("x");
        key("\r", KeyCode::Return);
    }
    EXPECT_EQ(note->frame().size.height, 113); // nine lines, 112.5, in whole points
    // Nine lines are taller than the 60-point view, so the vertical scroller appears.
    EXPECT_TRUE(scroll->isVerticalScrollerShown());
    // The caret, on the ninth line, shows at the bottom of the scroll view.
    EXPECT_EQ(scroll->documentVisibleRect().maxY(), 112.5);
}
