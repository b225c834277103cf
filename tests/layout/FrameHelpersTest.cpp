/*
 * Tests of the frame style helpers. Each named setter is sent through the layout's s in a context
 * on the box; it reads the box's current frame, changes one part of it and answers the value it
 * set. FrameStage builds a layout with a 600 × 400 stage root holding box and title, and each
 * FrameStage makes fresh views from it. Flipping the root decides whether y grows downward, which
 * changes bottom, top, above, below and relative moves. The placement helpers compute a rect
 * against the superview or a sibling without moving the box.
 */
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "platform/classes/PlatformValues.h"

using namespace qw;
using namespace qw::layout;
using namespace qw::layout::test;
using platform::Rect;
using platform::View;

namespace {

// A 600 × 400 superview (flipped or not) holding a 100 × 20 box at the origin and a
// title at ((10, 100), (200, 30)); style calls are made in a context on the box.
struct FrameStage {
    std::shared_ptr<Layout> layout;
    std::shared_ptr<View> root, box, title;

    explicit FrameStage(bool flipped = false)
    {
        // Static: the class and its styles are built on first use and shared by every FrameStage,
        // while make still gives each stage new views.
        static TestLayoutClass cls = [] {
            TestLayoutClass c;
            c.layout([](Layout& l) {
                l.root(sym("stage"), Value(), block([&l] {
                    l.add(nsview(), sym("box"));
                    l.add(nsview(), sym("title"));
                }));
            });
            c.style("stage", [](Layout& l) { l.s("frame", Value::list({0, 0, 600, 400})); });
            c.style("box", [](Layout& l) { l.s("frame", Value::list({0, 0, 100, 20})); });
            c.style("title", [](Layout& l) { l.s("frame", Value::list({10, 100, 200, 30})); });
            return c;
        }();
        layout = cls.make();
        root = viewOf(layout->view());
        // Set after make, so it changes how later onBox calls read y; the styled frames stay as
        // they were.
        root->setFlipped(flipped);
        box = viewOf(layout->get(sym("box")));
        title = viewOf(layout->get(sym("title")));
    }

    // Runs one style call with the box as the context target and returns what s answered; the
    // context closes before returning.
    template <typename... A>
    Value onBox(const char* name, A&&... args)
    {
        Value result;
        layout->context(Value(box), block([&] { result = layout->s(name, std::forward<A>(args)...); }));
        return result;
    }
};

struct OneAxis {
    bool flipped;
    const char* name;
    Value amount;
    Rect frame;
    Value result;
};

TEST(FrameHelpers, OneAxisSetters)
{
    // Worked values: right 600 with width 100 gives x 500; center_x 300 gives x 250; an unflipped
    // top of 400 gives y 380; in a flipped root, bottom 0 gives y -20; 50% of the 600 width is
    // 300; 25% of the 400 height is 100.
    const OneAxis cases[] = {
        {false, "right", 600, {500, 0, 100, 20}, 600.0},
        {false, "center_x", 300, {250, 0, 100, 20}, 300.0},
        {false, "bottom", 0, {0, 0, 100, 20}, 0.0},
        {true, "bottom", 0, {0, -20, 100, 20}, 0.0},
        {false, "top", 400, {0, 380, 100, 20}, 400.0},
        {true, "top", 0, {0, 0, 100, 20}, 0.0},
        {false, "y", 10, {0, 10, 100, 20}, 10.0},
        {true, "y", 10, {0, 10, 100, 20}, 10.0},
        {false, "left", "50%", {300, 0, 100, 20}, 300.0},
        {false, "width", -10, {0, 0, -10, 20}, 10.0},
        {false, "height", "25%", {0, 0, 100, 100}, 100.0},
        {false, "center", Value::list({300, 200}), {250, 190, 100, 20}, Value::list({300, 200})},
        {false, "frame", sym("full"), {0, 0, 600, 400}, platform::rectValue({0, 0, 600, 400})},
        {false, "size", Value::list({"50%", 40}), {0, 0, 300, 40}, platform::sizeValue({300, 40})},
    };
    for (const OneAxis& c : cases) {
        FrameStage stage(c.flipped);
        // Answers are compared as Values: most setters answer a float, center answers its list,
        // and frame and size answer platform values.
        EXPECT_EQ(stage.onBox(c.name, c.amount), c.result) << c.name << (c.flipped ? " flipped" : "");
        EXPECT_EQ(stage.box->frame(), c.frame) << c.name << (c.flipped ? " flipped" : "");
    }
}

// With no superview, the box reads as flipped: bottom 50 minus height 20 gives y 30, top 50 gives
// y 50, and flipped? answers nil.
TEST(FrameHelpers, WithoutASuperviewBottomAndTopReadAsFlipped)
{
    registerLibrary();
    FrameStage stage;
    stage.box->removeFromSuperview();
    EXPECT_EQ(stage.onBox("bottom", 50), Value(50.0));
    EXPECT_EQ(stage.box->frame().origin.y, 30);
    EXPECT_EQ(stage.onBox("top", 50), Value(50.0));
    EXPECT_EQ(stage.box->frame().origin.y, 50);
    EXPECT_TRUE(stage.onBox("flipped?").isNil());
}

// Nothing is cached: width reads the x that right set before it, so x stays at 500 while the width
// grows.
TEST(FrameHelpers, EachCallReadsTheFrameAsItIsThen)
{
    FrameStage stage;
    stage.onBox("right", 600);
    stage.onBox("width", 200);
    EXPECT_EQ(stage.box->frame(), (Rect {500, 0, 200, 20}));
    // A relative dictionary moves down on screen in either kind of superview.
    for (bool flipped : {false, true}) {
        FrameStage s(flipped);
        // Moving down 5 adds 5 to y in a flipped root and subtracts 5 in an unflipped one.
        s.onBox("origin", Value::dictionary({{sym("relative"), true}, {sym("down"), 5}}));
        EXPECT_EQ(s.box->frame().origin.y, flipped ? 5 : -5);
    }
}

struct Placement {
    bool flipped;
    const char* name;
    Arguments args;
    Rect expected;
};

TEST(FrameHelpers, RelativePlacementsComputeWithoutMovingTheTarget)
{
    Value size = Value::dictionary({{sym("width"), 100}, {sym("height"), 20}});
    Value tall = Value::dictionary({{sym("height"), 20}});
    Value wide = Value::dictionary({{sym("width"), 40}});
    // Worked values with title at y 100, height 30: unflipped above gives 100 + 30 = 130, below
    // gives 100 - 20 = 80; after starts at 10 + 200 = 210; before gives 10 - 40 = -30; flipping
    // swaps above and below; width auto gives 0.
    const Placement cases[] = {
        {false, "from_top_left", {size}, {0, 380, 100, 20}},
        {true, "from_top_left", {size}, {0, 0, 100, 20}},
        {false, "from_center", {size}, {250, 190, 100, 20}},
        {false, "from_bottom_right", {size}, {500, 0, 100, 20}},
        {false, "above", {sym("title"), tall}, {10, 130, 100, 20}},
        {false, "below", {sym("title"), tall}, {10, 80, 100, 20}},
        {false, "after", {sym("title"), wide}, {210, 100, 40, 20}},
        {false, "right_of", {sym("title"), wide}, {210, 100, 40, 20}},
        {false, "before", {sym("title"), wide}, {-30, 100, 40, 20}},
        {true, "above", {sym("title"), tall}, {10, 80, 100, 20}},
        {true, "below", {sym("title"), tall}, {10, 130, 100, 20}},
        {false, "relative_to", {sym("title"), Value::dictionary({{sym("width"), sym("auto")}})}, {10, 100, 0, 20}},
    };
    for (const Placement& c : cases) {
        FrameStage stage(c.flipped);
        Value result;
        // s.call passes the prepared argument list as it stands.
        stage.layout->context(Value(stage.box), block([&] { result = stage.layout->s.call(c.name, c.args); }));
        EXPECT_EQ(platform::rectFrom(result), c.expected) << c.name << (c.flipped ? " flipped" : "");
        // The box keeps its styled frame in every case, so these helpers only compute.
        EXPECT_EQ(stage.box->frame(), (Rect {0, 0, 100, 20})) << c.name;
    }
    // The target's own origin enters a from_ result.
    FrameStage moved;
    moved.box->setFrame({5, 5, 100, 20});
    // from_top_left adds the box's own origin: x 5 + 0 and y 5 + 380.
    EXPECT_EQ(platform::rectFrom(moved.onBox("from_top_left", size)), (Rect {5, 385, 100, 20}));
    // Placed by passing the result to frame.
    moved.layout->context(Value(moved.box), block([&] {
        // Passing below's rect to frame actually moves the box to (10, 80).
        moved.layout->s("frame", moved.layout->s("below", sym("title"), tall));
    }));
    EXPECT_EQ(moved.box->frame(), (Rect {10, 80, 100, 20}));
    // An id with no element fails with ArgumentError before any rect is computed.
    EXPECT_EQ(messageOf([&] { moved.onBox("below", sym("nothing")); }, "ArgumentError"),
              "No element with the id :nothing to place against");
}

} // namespace
