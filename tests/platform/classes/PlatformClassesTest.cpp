/*
 * Checks the bridge between platform objects and the runtime's by-name interface. Covered are
 * setter and getter round trips for every registered property, class chains and geometry
 * conversion, action dispatch through the responder chain, delegate callbacks and screen lists,
 * and attributed button titles. Each test calls registerLibrary first, and tests that use the
 * shared application reset it so an earlier delegate or window cannot leak in.
 */
#include <gtest/gtest.h>

#include "platform/classes/ClassRegistrations.h"
#include "platform/classes/PlatformValues.h"
#include "platform/classes/Registration.h"
#include "platform/controls/Button.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/Application.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

using namespace qw::platform;
using qw::runtime::Call;
using qw::runtime::Runtime;
using qw::runtime::Value;

// Each property is set on a new instance of its class and read back; SCOPED_TRACE tags any failure
// with class#setter, and the two values are compared with ==.
TEST(PlatformClasses, EveryRegisteredPropertyCanBeSetAndReadByName)
{
    registerLibrary();
    auto& rt = Runtime::instance();
    ASSERT_FALSE(registeredProperties().empty());
    for (const PropertyDescriptor& p : registeredProperties()) {
        SCOPED_TRACE(p.className + "#" + p.setter);
        Value object = rt.classNamed(p.className).newInstance();
        Value sample = p.sample;
        // Properties holding an object get a fresh one of the kind they hold.
        if (sample.isNil())
            sample = rt.classNamed("NSView").newInstance();
        // ASSERT stops the test at the first property whose class lacks the setter or getter.
        ASSERT_TRUE(rt.respondsTo(object, p.setter));
        ASSERT_TRUE(rt.respondsTo(object, p.getter));
        rt.send(object, p.setter, std::span<const Value>(&sample, 1), Value());
        Value back = rt.send(object, p.getter, {}, Value());
        EXPECT_TRUE(back == sample) << back.inspect() << " != " << sample.inspect();
    }
}

TEST(PlatformClasses, ClassChainsAndNamesAreThePlatforms)
{
    registerLibrary();
    auto& rt = Runtime::instance();
    EXPECT_TRUE(rt.classNamed("NSView").isSubclassOf(rt.classNamed("NSResponder")));
    EXPECT_TRUE(rt.classNamed("NSWindow").isSubclassOf(rt.classNamed("NSResponder")));
    EXPECT_TRUE(rt.classNamed("NSResponder").isSubclassOf(rt.classNamed("NSObject")));
    auto view = std::make_shared<View>(Rect{0, 0, 10, 10});
    EXPECT_EQ(view->objectClass().name(), "NSView");
    // Geometry crosses as lists; a wrong shape is a TypeError.
    Value v(view);
    // Geometry comes back as nested lists of origin and size.
    Value frame = rt.send(v, "frame", {}, Value());
    EXPECT_EQ(frame.inspect(), "[[0.0, 0.0], [10.0, 10.0]]");
    Value bad("wide");
    // A text value cannot be turned into a rect, so setFrame: throws.
    EXPECT_ANY_THROW(rt.send(v, "setFrame:", std::span<const Value>(&bad, 1), Value()));
    // Fonts by face name; unknown names answer nil.
    Value args[] = {Value("Avenir Next Demi Bold"), Value(18.0)};
    Value font = rt.send(Value(rt.classNamed("NSFont").shared_from_this()), "fontWithName:size:", args, Value());
    // A known face name gives the same font as Font::named with that name and size.
    EXPECT_EQ(fontFrom(font), *Font::named("Avenir Next Demi Bold", 18));
    Value unknown[] = {Value("Nope"), Value(18.0)};
    EXPECT_TRUE(rt.send(Value(rt.classNamed("NSFont").shared_from_this()), "fontWithName:size:", unknown, Value()).isNil());
}

// The program-defined class answers copy: by name and records the class of the sender it was
// given.
TEST(PlatformClasses, ActionsByNameReachTheFirstResponderThatAnswers)
{
    registerLibrary();
    Application::resetShared();
    auto& rt = Runtime::instance();
    // A view class of the program that answers copy: by name.
    auto& fieldClass = rt.defineClass("ActionTestField", &rt.classNamed("NSView"));
    std::vector<std::string> received;
    fieldClass.define("copy:", [&](const Call& c) {
        received.push_back("copy from " + rt.classOf(c.arg(0)).name());
        return Value();
    });
    auto window = std::make_shared<Window>(Rect{0, 0, 200, 100});
    window->makeKeyAndOrderFront();
    auto field = std::make_shared<View>(fieldClass, Rect{0, 0, 50, 20});
    auto inner = std::make_shared<View>(Rect{0, 0, 10, 10});
    window->contentView()->addSubview(field);
    field->addSubview(inner);

    auto& app = Application::shared();
    Value sender(Application::sharedPointer());
    // Nothing answers while the window itself is first responder.
    EXPECT_FALSE(app.sendAction("copy:", Value(), sender));
    // From a subview the chain goes up through the field.
    class Focusable : public View {
    public:
        using View::View;
        // Overridden so makeFirstResponder accepts this view.
        bool acceptsFirstResponder() const override { return true; }
    };
    auto focus = std::make_shared<Focusable>(Rect{0, 0, 5, 5});
    inner->addSubview(focus);
    ASSERT_TRUE(window->makeFirstResponder(focus.get()));
    // From focus the chain goes through inner to field, which answers copy:; nothing on the chain
    // answers paste:.
    EXPECT_TRUE(app.sendAction("copy:", Value(), sender));
    EXPECT_FALSE(app.sendAction("paste:", Value(), sender));
    // With a target only the target is asked.
    EXPECT_TRUE(app.sendAction("copy:", Value(field), sender));
    EXPECT_FALSE(app.sendAction("copy:", Value(inner), sender));
    // Only the two successful copy: sends reached the field, each with the application as sender.
    EXPECT_EQ(received, (std::vector<std::string>{"copy from NSApplication", "copy from NSApplication"}));
    // By name through the application object.
    Value args[] = {Value::symbol("copy:"), Value(), sender};
    // The action can also be sent by name as a symbol, with a nil target, through the application
    // object.
    EXPECT_TRUE(rt.send(sender, "sendAction:to:from:", args, Value()).truthy());
}

// The delegate defines only two callbacks, and each records its name and whether its argument was
// nil; deactivate finds no matching method, so nothing is recorded.
TEST(PlatformClasses, DelegatesAndScreensByName)
{
    registerLibrary();
    Application::resetShared();
    auto& rt = Runtime::instance();
    auto& cls = rt.defineClass("DelegateByNameTest", &rt.classNamed("NSObject"));
    std::vector<std::string> heard;
    for (const char* name : {"applicationDidFinishLaunching:", "applicationDidBecomeActive:"})
        cls.define(name, [&heard, name](const Call& c) {
            heard.push_back(std::string(name) + (c.arg(0).isNil() ? " nil" : " ?"));
            return Value();
        });
    Value delegate = cls.newInstance();
    Value app = rt.send(Value(rt.classNamed("NSApplication").shared_from_this()), "sharedApplication", {}, Value());
    rt.send(app, "setDelegate:", std::span<const Value>(&delegate, 1), Value());
    Application::shared().finishLaunching();
    Application::shared().activateIgnoringOtherApps(true);
    Application::shared().deactivate(); // not answered: nothing happens
    EXPECT_EQ(heard, (std::vector<std::string>{"applicationDidFinishLaunching: nil", "applicationDidBecomeActive: nil"}));

    // Two screens are installed, and the first one's frame crosses as a list.
    Screen::setScreens({Screen({0, 0, 2560, 1440}, {0, 0, 2560, 1400}), Screen({2560, 0, 1920, 1080}, {2560, 0, 1920, 1080})});
    Value screens = rt.send(Value(rt.classNamed("NSScreen").shared_from_this()), "screens", {}, Value());
    ASSERT_EQ(screens.asList().size(), 2u);
    EXPECT_EQ(rt.send(screens.asList().at(0), "frame", {}, Value()).inspect(), "[[0.0, 0.0], [2560.0, 1440.0]]");
    Screen::setScreens({});
    // With the screen list emptied, mainScreen answers a 1920 × 1080 frame.
    EXPECT_EQ(Screen::mainScreen().frame(), (Rect{0, 0, 1920, 1080}));
}

// Ranges cross as lists of location and length, here 0 and the string's length of 14; a negative
// location throws.
TEST(PlatformClasses, AttributedTitlesByName)
{
    registerLibrary();
    auto& rt = Runtime::instance();
    auto send = [&](const Value& receiver, const char* name, std::initializer_list<Value> args) {
        return rt.send(receiver, name, std::span<const Value>(args.begin(), args.size()), Value());
    };
    Value title = send(rt.classNamed("NSMutableAttributedString").newInstance(), "initWithString:", {Value("Task Complete!")});
    Value length = send(title, "length", {});
    EXPECT_EQ(length.asInteger(), 14);
    Value style = rt.classNamed("NSMutableParagraphStyle").newInstance();
    send(style, "setAlignment:", {rt.resolveConstant("NSCenterTextAlignment")});
    Value whole = Value::list({Value(std::int64_t(0)), length});
    send(title, "addAttribute:value:range:", {rt.resolveConstant("NSForegroundColorAttributeName"), colourValue(Colour::from_bytes(134, 144, 121)), whole});
    send(title, "addAttribute:value:range:", {Value("NSFont"), fontValue(Font::system(17)), whole});
    send(title, "addAttribute:value:range:", {Value("NSParagraphStyle"), style, whole});
    EXPECT_ANY_THROW(send(title, "addAttribute:value:range:", {Value("NSFont"), fontValue(Font::system(17)), Value::list({Value(std::int64_t(-1)), Value(std::int64_t(2))})}));

    Value button = rt.classNamed("NSButton").newInstance();
    send(button, "setAttributedTitle:", {title});
    // as<Button> reaches the native button, whose plain title comes from the attributed string.
    auto& b = button.as<Button>();
    EXPECT_EQ(b.title(), "Task Complete!");
    // Index 13 is the last character, so all three attributes span the whole range.
    auto attrs = b.attributedTitle()->attributesAt(13);
    EXPECT_EQ(attrs.font, Font::system(17));
    EXPECT_EQ(attrs.foregroundColor, Colour::from_bytes(134, 144, 121));
    EXPECT_EQ(attrs.alignment, TextAlignment::Center);
    EXPECT_EQ(send(send(button, "attributedTitle", {}), "string", {}).asText(), "Task Complete!");
}
