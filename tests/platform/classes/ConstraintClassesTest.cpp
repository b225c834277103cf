/*
 * Drives layout constraints entirely by message name through the runtime: constraints are built
 * from named attribute and relation constants, installed on views, then laid out. The helpers wrap
 * Runtime::send and constant lookup, and registerLibrary must run first so the named classes and
 * constants exist. The second test builds constraints from visual format strings and reads
 * per-orientation hugging and compression priorities.
 */
#include <gtest/gtest.h>

#include "platform/classes/Registration.h"
#include "platform/views/LayoutConstraint.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

using namespace qw::platform;
using qw::runtime::Runtime;
using qw::runtime::Value;

namespace {

// Wraps the argument list in the span that Runtime::send takes.
Value send(const Value& receiver, std::string_view name, std::initializer_list<Value> args = {})
{
    return Runtime::instance().send(receiver, name, std::span<const Value>(args.begin(), args.size()), Value());
}

// Resolves a registered constant to its value; the result is dereferenced unchecked, so the name
// must exist.
Value constant(std::string_view name) { return *Runtime::instance().constant(name); }

// The class object itself receives the factory messages.
Value constraintClass() { return Value(Runtime::instance().classNamed("NSLayoutConstraint").shared_from_this()); }

// Builds one constraint through the full factory selector; a nil other item makes it a constraint
// on the item alone.
Value make(const Value& item, const char* attribute, const char* relation, const Value& other, const char* attribute2,
           double multiplier, double c)
{
    return send(constraintClass(), "constraintWithItem:attribute:relatedBy:toItem:attribute:multiplier:constant:",
                {item, constant(attribute), constant(relation), other, constant(attribute2), Value(multiplier), Value(c)});
}

} // namespace

TEST(ConstraintClasses, ConstraintsMadeAndInstalledByNameLayOutTheirViews)
{
    registerLibrary();
    auto window = std::make_shared<Window>(Rect{0, 0, 400, 300});
    Value root(window->contentView());
    Value view = send(Value(Runtime::instance().classNamed("NSView").shared_from_this()), "new");
    send(root, "addSubview:", {view});
    send(view, "setTranslatesAutoresizingMaskIntoConstraints:", {Value(false)});

    // Top 29, left 300 against the superview; width 20 and height 10 on the view itself.
    Value top = make(view, "NSLayoutAttributeTop", "NSLayoutRelationEqual", root, "NSLayoutAttributeTop", 1, 29);
    Value left = make(view, "NSLayoutAttributeLeft", "NSLayoutRelationEqual", root, "NSLayoutAttributeLeft", 1, 300);
    Value width = make(view, "NSLayoutAttributeWidth", "NSLayoutRelationEqual", Value(), "NSLayoutAttributeWidth", 1, 20);
    Value height = make(view, "NSLayoutAttributeHeight", "NSLayoutRelationEqual", Value(), "NSLayoutAttributeHeight", 1, 10);
    send(root, "addConstraints:", {Value::list({top, left})});
    send(view, "addConstraint:", {width});
    send(view, "addConstraint:", {height});
    EXPECT_EQ(send(root, "constraints").asList().size(), 2u);
    EXPECT_TRUE(send(top, "firstItem") == view);
    EXPECT_TRUE(send(top, "secondItem") == root);
    EXPECT_TRUE(send(width, "secondItem").isNil());
    EXPECT_EQ(send(width, "secondAttribute").asInteger(), 0);

    send(view, "layoutSubtreeIfNeeded");
    // Frames are measured from the bottom: the content view is 300 high, so top 29 and height 10
    // give y = 300 − 29 − 10 = 261, while x is the left constant of 300.
    EXPECT_EQ(send(view, "frame").inspect(), "[[300.0, 261.0], [20.0, 10.0]]");

    // A live constant; the priority reads back as it was set.
    send(width, "setConstant:", {Value(45)});
    // A changed constant reads back at once and moves the frame at the next layout, here to a
    // width of 45.
    EXPECT_EQ(send(width, "constant").asInteger(), 45);
    send(width, "setPriority:", {constant("NSLayoutPriorityDefaultHigh")});
    // NSLayoutPriorityDefaultHigh reads back as 750.
    EXPECT_EQ(send(width, "priority").asInteger(), 750);
    send(root, "layoutSubtreeIfNeeded");
    EXPECT_EQ(send(view, "frame").inspect(), "[[300.0, 261.0], [45.0, 10.0]]");

    // Removing top leaves only left installed on root; width and height were installed on the view
    // itself.
    send(root, "removeConstraint:", {top});
    EXPECT_EQ(send(root, "constraints").asList().size(), 1u);

    // A position without a second item is refused.
    EXPECT_THROW(make(view, "NSLayoutAttributeTop", "NSLayoutRelationEqual", Value(), "NSLayoutAttributeTop", 1, 29),
                 qw::runtime::ArgumentError);
}

// Each format yields two constraints: the vertical one gives top 31 and height 22, the horizontal
// one width 22 and a trailing gap of 28. The frame is therefore x = 400 − 28 − 22 = 350 and y =
// 300 − 31 − 22 = 247.
TEST(ConstraintClasses, VisualFormatsAndPrioritiesByName)
{
    registerLibrary();
    auto window = std::make_shared<Window>(Rect{0, 0, 400, 300});
    Value root(window->contentView());
    Value toggle = send(Value(Runtime::instance().classNamed("NSView").shared_from_this()), "new");
    send(root, "addSubview:", {toggle});
    send(toggle, "setTranslatesAutoresizingMaskIntoConstraints:", {Value(false)});
    Value views = Value::dictionary({{Value("hamburger"), toggle}, {Value("superview"), root}});
    for (auto [format, option] : {std::pair{"V:|-(==31)-[hamburger(==22)]", "NSLayoutFormatAlignAllTop"},
                                  std::pair{"H:[hamburger(==22)]-(==28)-|", "NSLayoutFormatAlignAllRight"}}) {
        Value list = send(constraintClass(), "constraintsWithVisualFormat:options:metrics:views:",
                          {Value(format), constant(option), Value(), views});
        EXPECT_EQ(list.asList().size(), 2u);
        send(root, "addConstraints:", {list});
    }
    // Displaying the window runs the pending layout before the frame is read.
    window->displayIfNeeded();
    EXPECT_EQ(send(toggle, "frame").inspect(), "[[350.0, 247.0], [22.0, 22.0]]");

    Value vertical = constant("NSLayoutConstraintOrientationVertical");
    send(toggle, "setContentHuggingPriority:forOrientation:", {Value(300), vertical});
    send(toggle, "setContentCompressionResistancePriority:forOrientation:", {Value(900), vertical});
    EXPECT_EQ(send(toggle, "contentHuggingPriorityForOrientation:", {vertical}).asInteger(), 300);
    EXPECT_EQ(send(toggle, "contentCompressionResistancePriorityForOrientation:", {vertical}).asInteger(), 900);
    // Horizontal hugging was never set, so it reads its default of 250.
    EXPECT_EQ(send(toggle, "contentHuggingPriorityForOrientation:", {constant("NSLayoutConstraintOrientationHorizontal")}).asInteger(),
              250);
    // An orientation of 7 matches neither orientation constant and is refused.
    EXPECT_THROW(send(toggle, "setContentHuggingPriority:forOrientation:", {Value(300), Value(7)}), qw::runtime::ArgumentError);
}
