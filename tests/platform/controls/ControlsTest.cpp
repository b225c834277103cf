/*
 * Tests the text editing model and the basic controls, both through their C++ interfaces and
 * through runtime messages sent by name. The undo and selection rules of TextEditor are checked on
 * their own. The other tests use a fixture that opens a key window and a controller class, and
 * each controller action records "action from class of the sender". Tests drive the controls with
 * key and mouse events sent through the shared Application, then check the recorded calls, control
 * values, notifications and drawn pixels.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include "common/FixedTextMeasurer.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/Box.h"
#include "platform/controls/Button.h"
#include "platform/controls/TextEditor.h"
#include "platform/controls/TextField.h"
#include "platform/controls/TextView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationObserver.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

using namespace qw::platform;
using qw::runtime::Call;
using qw::runtime::Runtime;
using qw::runtime::Value;

TEST(TextEditor, EditsUndoesAndRedoesWithTypingAsOneStep)
{
    Pasteboard board;
    TextEditor e;
    e.setText("Plan");
    // setText leaves the caret at the end of the text: 4 for "Plan".
    EXPECT_EQ(e.selectionStart(), 4u);
    e.insertText(" ");
    // The three insertions coalesce into one undo step, so the first undo of that typing removes
    // all of " day" at once.
    e.insertText("d");
    e.insertText("ay");
    EXPECT_EQ(e.text(), "Plan day");
    e.deleteBackward();
    EXPECT_EQ(e.text(), "Plan da");
    EXPECT_TRUE(e.undo()); // the deletion
    EXPECT_EQ(e.text(), "Plan day");
    EXPECT_TRUE(e.undo()); // the whole run of typing
    EXPECT_EQ(e.text(), "Plan");
    EXPECT_FALSE(e.undo());
    // Redo restores only the typing step; the deletion was undone after it and is not replayed.
    EXPECT_TRUE(e.redo());
    EXPECT_EQ(e.text(), "Plan day");

    // Selections stay on character boundaries; cut, copy and paste go through the board.
    e.setText("été day");
    // Offsets count UTF-8 bytes: "été" is 2 + 1 + 2 = 5 bytes, so 1 falls inside the first
    // two-byte é.
    e.select(1, 1); // inside the first é: widened to the whole character
    EXPECT_EQ(e.selectedText(), "é");
    e.select(0, 5);
    EXPECT_EQ(e.selectedText(), "été");
    EXPECT_TRUE(e.cut(board));
    EXPECT_EQ(e.text(), " day");
    EXPECT_EQ(board.string(), "été");
    // " day" is 4 bytes long, so a caret at 4 makes the paste append.
    e.select(4, 0);
    EXPECT_TRUE(e.paste(board));
    EXPECT_EQ(e.text(), " dayété");
    e.select(0, 0);
    EXPECT_FALSE(e.copy(board)); // nothing selected
    EXPECT_FALSE(e.deleteBackward());
    // Each move steps over one character; the first two characters are single-byte, so the caret
    // lands on byte 2.
    e.moveRight();
    e.moveRight();
    EXPECT_EQ(e.selectionStart(), 2u);
    e.setText("aé");
    // The caret sits after the two-byte é, and a single deleteBackward removes both of its bytes.
    EXPECT_TRUE(e.deleteBackward());
    EXPECT_EQ(e.text(), "a");
}

namespace {
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::resetShared();
        window = std::make_shared<Window>(Rect{0, 0, 400, 300});
        window->makeKeyAndOrderFront();
        auto& rt = Runtime::instance();
        auto& cls = rt.defineClass("ControlsTestController", &rt.classNamed("NSObject"));
        for (const char* name : {"enter_action", "save_task_action"})
            cls.define(name, [this, name, &rt](const Call& c) {
                calls.push_back(std::string(name) + " from " + rt.classOf(c.arg(0)).name());
                return Value();
            });
        controller = cls.newInstance().asObject().shared_from_this();
    }
    void key(const std::string& chars, std::uint16_t code = 0, std::uint32_t flags = 0)
    {
        Event e = Event::key(Event::Type::KeyDown, chars, chars, code, flags);
        e.setWindow(window);
        Application::shared().sendEvent(e);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<qw::runtime::Object> controller;
    std::vector<std::string> calls;
};
} // namespace

TEST_F(ControlsTest, TypingIntoAFieldAndReturnSendsItsActionByName)
{
    auto field = std::make_shared<TextField>(Rect{10, 200, 200, 30});
    window->contentView()->addSubview(field);
    field->setTarget(controller);
    field->setAction("enter_action");
    // Key events go to the first responder, so typing needs the field focused.
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    for (const char* c : {"B", "u", "y", " ", "m", "i", "l", "k"})
        key(c);
    // The Delete key removes the character before the caret, here the final "k".
    key("\x7f", KeyCode::Delete);
    EXPECT_EQ(field->stringValue(), "Buy mil");
    key("\r", KeyCode::Return);
    // A TextField reports itself under the runtime class NSTextField.
    EXPECT_EQ(calls, (std::vector<std::string>{"enter_action from NSTextField"}));
    // A label takes no typing.
    field->setEditable(false);
    key("x");
    EXPECT_EQ(field->stringValue(), "Buy mil");
}

TEST_F(ControlsTest, EditingShortcutsReachTheFocusedTextResponderThroughTheEventHook)
{
    auto field = std::make_shared<TextField>(Rect{10, 200, 200, 30});
    auto other = std::make_shared<TextField>(Rect{10, 100, 200, 30});
    window->contentView()->addSubview(field);
    window->contentView()->addSubview(other);
    field->setStringValue("copy me");
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    // The program's hook turns Command-key presses into actions for the first responder.
    std::vector<std::string> unhandled;
    Application::shared().setSendEventHook([&](Application& app, const Event& e) {
        // The masked flags must equal Command exactly, so Command combined with another modifier
        // falls through to normal dispatch.
        if (e.type() == Event::Type::KeyDown && (e.modifierFlags() & Event::DeviceIndependentMask) == Event::Command) {
            const char* action = e.charactersIgnoringModifiers() == "a" ? "selectAll:"
                               : e.charactersIgnoringModifiers() == "c" ? "copy:"
                               : e.charactersIgnoringModifiers() == "v" ? "paste:"
                               : e.charactersIgnoringModifiers() == "z" ? "undo:"
                                                                        : "unknown:";
            // A nil target makes the application look for a handler among the responders, with the
            // application itself as sender. A handled shortcut is swallowed; an unhandled one is
            // logged and still dispatched by originalSendEvent.
            if (app.sendAction(action, Value(), Value(Application::sharedPointer())))
                return;
            unhandled.push_back(e.charactersIgnoringModifiers());
        }
        app.originalSendEvent(e);
    });
    key("a", 0, Event::Command);
    key("c", 0, Event::Command);
    // Tab moves the focus to the next field, so the paste below lands in other.
    key("\t", KeyCode::Tab);
    EXPECT_EQ(window->firstResponder(), other.get());
    key("v", 0, Event::Command);
    EXPECT_EQ(other->stringValue(), "copy me");
    // Undo takes back the paste, leaving other empty again.
    key("z", 0, Event::Command);
    EXPECT_EQ(other->stringValue(), "");
    // "q" maps to "unknown:", which no responder answers.
    key("q", 0, Event::Command);
    EXPECT_EQ(unhandled, (std::vector<std::string>{"q"}));
    // With nothing focused that answers, copy: is not handled.
    window->makeFirstResponder(nullptr);
    key("c", 0, Event::Command);
    EXPECT_EQ(unhandled, (std::vector<std::string>{"q", "c"}));
}

TEST_F(ControlsTest, ButtonsSendTheirActionOnAClickThatEndsInside)
{
    auto button = std::make_shared<Button>(Rect{10, 10, 100, 30});
    window->contentView()->addSubview(button);
    button->setTarget(controller);
    button->setAction("save_task_action");
    // Each click here sends a mouse down at one point and a mouse up at another.
    auto click = [&](Point down, Point up) {
        for (auto [type, p] : {std::pair{Event::Type::LeftMouseDown, down}, std::pair{Event::Type::LeftMouseUp, up}}) {
            Event e = Event::mouse(type, p);
            e.setWindow(window);
            Application::shared().sendEvent(e);
        }
    };
    click({20, 20}, {30, 25});
    // The button spans x 10 to 110 and y 10 to 40, so (30, 25) is inside and (300, 250) is not.
    click({20, 20}, {300, 250}); // released outside: no action
    button->setEnabled(false);
    click({20, 20}, {30, 25});
    EXPECT_EQ(calls, (std::vector<std::string>{"save_task_action from NSButton"}));
    // A target that does not answer the action makes the click do nothing.
    button->setEnabled(true);
    button->setAction("missing_action");
    // The click path is bypassed here; sendAction itself reports false when the target lacks the
    // method.
    EXPECT_FALSE(button->sendAction());
}

TEST_F(ControlsTest, TextViewsInsertOnlyWhileEditableAndAlignByAction)
{
    auto& rt = Runtime::instance();
    // The text view is created and driven only through runtime messages by name.
    Value text = rt.classNamed("NSTextView").newInstance();
    Value title[] = {Value("Plan for Today")};
    rt.send(text, "insertText:", title, Value());
    Value no[] = {Value(false)};
    rt.send(text, "setEditable:", no, Value());
    Value more[] = {Value("!")};
    // Sent after editing is turned off, so the "!" is dropped.
    rt.send(text, "insertText:", more, Value());
    EXPECT_EQ(rt.send(text, "string", {}, Value()).asText(), "Plan for Today");
    Value sender;
    // The sender is passed as a one-element span holding an empty Value.
    rt.send(text, "alignCenter:", std::span<const Value>(&sender, 1), Value());
    EXPECT_EQ(text.as<TextView>().alignment(), TextAlignment::Center);
    // Not editable, still selectable: select all and copy work, cut does not.
    Pasteboard::general().clear();
    EXPECT_TRUE(rt.respondsTo(text, "cut:"));
    rt.send(text, "selectAll:", std::span<const Value>(&sender, 1), Value());
    rt.send(text, "cut:", std::span<const Value>(&sender, 1), Value());
    rt.send(text, "copy:", std::span<const Value>(&sender, 1), Value());
    EXPECT_EQ(Pasteboard::general().string(), "Plan for Today");
    EXPECT_EQ(text.as<TextView>().string(), "Plan for Today");
    // A text field is a control is a view.
    EXPECT_TRUE(rt.classNamed("NSTextField").isSubclassOf(rt.classNamed("NSControl")));
    EXPECT_TRUE(rt.classNamed("NSControl").isSubclassOf(rt.classNamed("NSView")));
    EXPECT_TRUE(rt.classNamed("NSTextView").isSubclassOf(rt.classNamed("NSText")));
}

TEST_F(ControlsTest, IntrinsicSizesFollowTheMeasuredText)
{
    auto old = TextMeasurer::install(std::make_shared<FixedTextMeasurer>(0.5, 1.25));
    TextField label;
    label.setBezeled(false);
    label.setFont(Font::system(20));
    label.setStringValue("abcd");
    // Four characters at 20 points measure 40 × 25; the label adds 4 to the width and nothing to
    // the height.
    EXPECT_EQ(label.intrinsicContentSize(), (Size{44, 25}));
    Button button;
    button.setTitle("Save");
    button.setFont(Font::system(10));
    // "Save" at 10 points measures 20 × 12.5, and the button's own margins bring it to 44 × 21.
    EXPECT_EQ(button.intrinsicContentSize(), (Size{44, 21}));
    EXPECT_EQ(View().intrinsicContentSize(), (Size{View::NoIntrinsicMetric, View::NoIntrinsicMetric}));
    // The fixture installs no measurer of its own, so the previous one is restored here.
    TextMeasurer::install(old);
}

namespace {
// Reads the surface as drawn, without redrawing first; callers display the window beforehand. Rows
// are flipped so that y counts up from the bottom.
std::uint32_t pixelAt(cairo_surface_t* s, int x, int y)
{
    int h = cairo_image_surface_get_height(s);
    auto* row = cairo_image_surface_get_data(s) + (h - 1 - y) * cairo_image_surface_get_stride(s);
    return reinterpret_cast<std::uint32_t*>(row)[x] & 0xffffff;
}
} // namespace

TEST_F(ControlsTest, CustomBoxesDrawTheirFillCornersAndLineBorder)
{
    auto box = std::make_shared<Box>(Rect{10, 10, 100, 60});
    box->setBoxType(Box::Custom);
    box->setTitle("");
    // The window background is white, which shows through where the rounded corner cuts the box
    // away.
    box->setFillColor(Colour(1, 0, 0));
    box->setCornerRadius(12);
    box->setBorderType(Box::LineBorder);
    box->setBorderWidth(1);
    box->setBorderColor(Colour(0, 0, 1));
    window->contentView()->addSubview(box);
    window->display();
    cairo_surface_t* s = window->surface();
    EXPECT_EQ(pixelAt(s, 60, 40), 0xff0000u); // fill
    // The box spans x 10 to 110 and y 10 to 70, so y 10 is its bottom row and x 10 its left
    // column.
    EXPECT_EQ(pixelAt(s, 60, 10), 0x0000ffu); // bottom border row
    EXPECT_EQ(pixelAt(s, 10, 40), 0x0000ffu); // left border column
    EXPECT_EQ(pixelAt(s, 10, 10), 0xffffffu); // rounded-off corner
    box->setBorderType(Box::NoBorder);
    // pixelAt does not redraw, so the change is displayed explicitly before reading.
    window->display();
    EXPECT_EQ(pixelAt(s, 60, 10), 0xff0000u);
}

TEST_F(ControlsTest, UserEditsAnnounceTheChangeToTheCentreAndTheDelegate)
{
    auto& rt = Runtime::instance();
    auto& cls = rt.defineClass("TextChangeDelegateTest", &rt.classNamed("NSObject"));
    std::vector<Value> objects;
    cls.define("controlTextDidChange:", [&](const Call& c) {
        // The delegate receives a notification and records the notification's object.
        objects.push_back(Runtime::instance().send(c.arg(0), "object", {}, Value()));
        return Value();
    });
    Value delegate = cls.newInstance();
    auto field = std::make_shared<TextField>(Rect{10, 200, 200, 30});
    window->contentView()->addSubview(field);
    field->setDelegate(delegate.asObject().shared_from_this());
    int posted = 0;
    // The observer is registered only for notifications whose object is this field, and it counts
    // each one.
    auto token = NotificationCenter::default_center().observe(TextField::TextDidChangeNotification, Value(field),
                                                             [&](const Notification&) { ++posted; });
    field->setStringValue("set by code"); // not the user's: no announcement
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    key("!");
    key("\x7f", KeyCode::Delete);
    key("\x1b", KeyCode::Escape); // changes nothing
    // Two user edits, the "!" and the deletion, each post once; neither the code's setStringValue
    // nor Escape adds a post.
    EXPECT_EQ(posted, 2);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_TRUE(objects[0].identical(Value(field)));
}
