/*
 * Tests the autoresizing_mask style call and its autoresizingMask spelling: autoresizing names and
 * integer constants are combined into a view's mask, and the view then follows its resized
 * superview. Stage makes a layout from one shared TestLayoutClass, with a 400 × 300 root holding a
 * 100 × 50 box. It runs each style call inside a context on the box, so the call sets the box's
 * mask and returns it. Cases cover repeated, combined and unknown names, and both flipped and
 * unflipped roots.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "layout/LayoutTestSupport.h"
#include "platform/classes/PlatformValues.h"
#include "runtime/Runtime.h"

using namespace qw;
using namespace qw::layout;
using namespace qw::layout::test;
using platform::Rect;
using platform::View;

namespace {

// Short names for the six mask bits used in the case tables.
constexpr std::int64_t L = View::MinXMargin, W = View::WidthSizable, R = View::MaxXMargin, B = View::MinYMargin,
                       H = View::HeightSizable, T = View::MaxYMargin;

// A 400 × 300 superview holding one 100 × 50 view at (50, 60); style calls are made in a
// context on that view.
struct Stage {
    std::shared_ptr<Layout> layout;
    std::shared_ptr<View> root, box;

    explicit Stage(bool flipped = false)
    {
        // The layout class is built once, on the first Stage; each make still gives a new layout
        // with new views.
        static TestLayoutClass cls = [] {
            TestLayoutClass c;
            c.layout([](Layout& l) { l.root(sym("stage"), Value(), block([&l] { l.add(nsview(), sym("box")); })); });
            c.style("stage", [](Layout& l) { l.s("frame", Value::list({0, 0, 400, 300})); });
            c.style("box", [](Layout& l) { l.s("frame", Value::list({50, 60, 100, 50})); });
            return c;
        }();
        layout = cls.make();
        root = viewOf(layout->view());
        // The cases are run with the root both ways and expect the same masks, so flipping changes
        // no name's bits.
        root->setFlipped(flipped);
        box = viewOf(layout->get(sym("box")));
    }

    Value mask(const char* name, const std::vector<Value>& args)
    {
        Value result;
        // apply runs inside the box's context so the call is aimed at the box, and the block keeps
        // its result.
        layout->context(Value(box), block([&] { result = layout->apply(name, args, Value()); }));
        return result;
    }
};

// The list is built only to print a case's arguments in failure messages.
Value listOf(const std::vector<Value>& items)
{
    Value list = Value::list();
    for (const Value& item : items)
        list.asList().push(item);
    return list;
}

struct Names {
    std::vector<Value> args;
    std::int64_t mask;
};

TEST(Autoresizing, NamesAndIntegersCombineIntoTheMask)
{
    auto& rt = runtime::Runtime::instance();
    // A flexible_ name set twice stays set, but each rigid_ name flips its bit: from an empty mask
    // it sets the bit, and twice it cancels out. So :fill then :rigid_width leaves only H, and an
    // NSView constant combines with names by or.
    const Names cases[] = {
        {{}, 0},
        {{sym("flexible_left")}, L},
        {{sym("flexible_left"), sym("flexible_left")}, L},
        {{sym("flexible_width"), sym("flexible_right"), sym("flexible_top"), sym("flexible_height"), sym("flexible_bottom")},
         W | R | T | H | B},
        {{sym("rigid_left")}, L},
        {{sym("rigid_top"), sym("rigid_top")}, 0},
        {{sym("fill"), sym("rigid_width")}, H},
        {{sym("fill")}, W | H},
        {{sym("fill_top")}, W | B},
        {{sym("fill_bottom")}, W | T},
        {{sym("fill_left")}, H | R},
        {{sym("fill_right")}, H | L},
        {{sym("pin_to_top_left")}, R | B},
        {{sym("pin_to_top")}, L | R | B},
        {{sym("pin_to_top_right")}, L | B},
        {{sym("pin_to_left")}, T | B | R},
        {{sym("pin_to_center")}, T | B | L | R},
        {{sym("pin_to_middle")}, T | B | L | R},
        {{sym("pin_to_right")}, T | B | L},
        {{sym("pin_to_bottom_left")}, R | T},
        {{sym("pin_to_bottom")}, L | R | T},
        {{sym("pin_to_bottom_right")}, L | T},
        {{sym("rigid_width"), sym("rigid_height"), sym("rigid_right"), sym("rigid_bottom")}, W | H | R | B},
        {{rt.constant("NSViewWidthSizable").value(), sym("pin_to_top")}, W | L | R | B},
    };
    for (bool flipped : {false, true})
        for (const char* name : {"autoresizing_mask", "autoresizingMask"})
            for (const Names& c : cases) {
                Stage stage(flipped);
                // The mask is preset to 63 so each case shows the call replaces the old mask; the
                // empty call gives 0.
                stage.box->setAutoresizingMask(63);
                Value result = stage.mask(name, c.args);
                EXPECT_EQ(result, Value(c.mask)) << name << " " << listOf(c.args).inspect();
                EXPECT_EQ(stage.box->autoresizingMask(), c.mask) << name << " " << listOf(c.args).inspect();
            }
}

TEST(Autoresizing, AnUnknownArgumentRaisesAndKeepsTheMask)
{
    // An unknown symbol, a list and a string are refused. The message names the bad value, and the
    // mask stays W even though the valid :fill_top came first.
    for (Value bad : {sym("stretch"), Value::list({sym("fill")}), Value("fill")}) {
        Stage stage;
        stage.box->setAutoresizingMask(W);
        std::string message = messageOf([&] { stage.mask("autoresizing_mask", {sym("fill_top"), bad}); }, "ArgumentError");
        EXPECT_NE(message.find(bad.inspect()), std::string::npos) << message;
        EXPECT_EQ(stage.box->autoresizingMask(), W);
    }
}

struct Resize {
    const char* name;
    Rect frame; // of the 100 × 50 view at (50, 60) after its 400 × 300 superview grew to 500 × 360
};

TEST(Autoresizing, SubviewsFollowTheirResizedSuperview)
{
    // The superview grows by 100 in width and 60 in height. :fill adds both to the size (200 ×
    // 110), :fill_top moves y by 60 to 120, and :pin_to_bottom_right moves x by 100 to 150 and
    // keeps y.
    const Resize cases[] = {
        {"fill", {50, 60, 200, 110}},
        {"fill_top", {50, 120, 200, 50}},
        {"pin_to_top_left", {50, 120, 100, 50}},
        // Flexible margins share the growth in proportion to their sizes (50 : 250, 60 : 190).
        {"pin_to_center", {50 + 100.0 * 50 / 300, 60 + 60.0 * 60 / 250, 100, 50}},
        {"pin_to_bottom_right", {150, 60, 100, 50}},
    };
    for (const Resize& c : cases) {
        Stage stage;
        stage.mask("autoresizing_mask", {sym(c.name)});
        // Setting the root's frame is what resizes the box by its mask.
        stage.root->setFrame(Rect{0, 0, 500, 360});
        EXPECT_EQ(stage.box->frame(), c.frame) << c.name;
    }
}

} // namespace
