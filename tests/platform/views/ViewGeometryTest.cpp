#include <gtest/gtest.h>

#include "platform/views/Application.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

using namespace qw::platform;

namespace {
std::shared_ptr<View> view(Rect frame, bool flipped = false)
{
    auto v = std::make_shared<View>(frame);
    v->setFlipped(flipped);
    return v;
}
} // namespace

// A 400 × 300 window; a child at (50, 40, 200, 100) in it and a grandchild at
// (10, 20, 30, 40) in the child. Flipping changes which edge y counts from.
TEST(ViewGeometry, ConvertsPointsThroughFlippedAndUnflippedParents)
{
    struct Case {
        bool parentFlipped;
        bool childFlipped;
        Point grandchildOriginInWindow;
    };
    const Case cases[] = {
        // Both unflipped: offsets add up.
        {false, false, {60, 60}},
        // Child flipped inside an unflipped content view: the grandchild's frame starts
        // 20 below the child's top (40 + 100 = 140) and is 40 high, so its own origin,
        // its bottom-left corner, is at 140 − 60 = 80.
        {false, true, {60, 80}},
        // Flipped content view (y down from the window's top, 300): the child's top is
        // 40 below the window top; its unflipped coordinates count up from its bottom
        // (300 − 140 = 160), so the grandchild's origin is at 160 + 20 = 180.
        {true, false, {60, 180}},
        // Both flipped: the grandchild spans 60 to 100 below the top; origin at 200.
        {true, true, {60, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.parentFlipped << c.childFlipped);
        auto window = std::make_shared<Window>(Rect{0, 0, 400, 300});
        window->contentView()->setFlipped(c.parentFlipped);
        auto child = view({50, 40, 200, 100}, c.childFlipped);
        auto grandchild = view({10, 20, 30, 40});
        window->contentView()->addSubview(child);
        child->addSubview(grandchild);

        EXPECT_EQ(grandchild->convertPointToView({0, 0}, nullptr), c.grandchildOriginInWindow);
        // Round trip through the window and between siblings' coordinate spaces.
        Point p{3, 7};
        EXPECT_EQ(grandchild->convertPointFromView(grandchild->convertPointToView(p, nullptr), nullptr), p);
        EXPECT_EQ(child->convertPointFromView(p, grandchild.get()), grandchild->convertPointToView(p, child.get()));
        // A rectangle keeps its size whatever the flips.
        Rect r = grandchild->convertRectToView(grandchild->bounds(), nullptr);
        EXPECT_EQ(r.size, (Size{30, 40}));
        // The point found by hit testing at the grandchild's centre is the grandchild.
        Point centre = grandchild->convertPointToView({15, 20}, nullptr);
        EXPECT_EQ(window->contentView()->hitTest(centre), grandchild.get());
    }
}

TEST(ViewGeometry, ScrolledBoundsMoveTheContent)
{
    auto window = std::make_shared<Window>(Rect{0, 0, 400, 300});
    auto clip = view({0, 0, 100, 100});
    auto doc = view({0, 0, 100, 1000});
    auto row = view({0, 500, 100, 25});
    window->contentView()->addSubview(clip);
    clip->addSubview(doc);
    doc->addSubview(row);

    EXPECT_EQ(window->contentView()->hitTest({50, 10}), doc.get());
    clip->setBoundsOrigin({0, 490});
    // The row's bottom edge now sits 10 points above the clip view's bottom.
    EXPECT_EQ(row->convertPointToView({0, 0}, nullptr), (Point{0, 10}));
    EXPECT_EQ(window->contentView()->hitTest({50, 20}), row.get());
    EXPECT_EQ(window->contentView()->hitTest({50, 5}), doc.get());
    // The visible part of the document is what the clip view shows.
    EXPECT_EQ(doc->visibleRect(), (Rect{0, 490, 100, 100}));
    // Outside the clip view nothing of the document can be hit.
    EXPECT_EQ(window->contentView()->hitTest({50, 150}), window->contentView().get());
}

TEST(ViewGeometry, HitTestingSkipsHiddenViewsAndPrefersTheTopmost)
{
    auto root = view({0, 0, 200, 200});
    auto below = view({0, 0, 100, 100});
    auto above = view({50, 50, 100, 100});
    root->addSubview(below);
    root->addSubview(above);
    EXPECT_EQ(root->hitTest({75, 75}), above.get());
    EXPECT_EQ(root->hitTest({25, 25}), below.get());
    above->setHidden(true);
    EXPECT_EQ(root->hitTest({75, 75}), below.get());
    // Transparent views still take clicks.
    above->setHidden(false);
    above->setAlphaValue(0);
    EXPECT_EQ(root->hitTest({75, 75}), above.get());
    // Outside the root, nothing; edges are half-open.
    EXPECT_EQ(root->hitTest({200, 10}), nullptr);
    // Reordering: adding `below` again puts it on top.
    root->addSubview(below);
    EXPECT_EQ(root->hitTest({75, 75}), below.get());
    EXPECT_EQ(root->subviews().back(), below);
}

TEST(ViewTree, AddRemoveReplaceKeepOrderAndBackPointers)
{
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100});
    auto a = view({}), b = view({}), c = view({}), d = view({});
    auto& root = *window->contentView();
    root.addSubview(a);
    root.addSubview(b);
    root.addSubview(c, false, b.get()); // below b
    ASSERT_EQ(root.subviews().size(), 3u);
    EXPECT_EQ(root.subviews()[1], c);
    EXPECT_EQ(c->window(), window.get());
    root.replaceSubview(*c, d);
    EXPECT_EQ(root.subviews()[1], d);
    EXPECT_EQ(c->superview(), nullptr);
    EXPECT_EQ(c->window(), nullptr);
    // Moving a view to another parent takes it out of the first.
    a->addSubview(b);
    EXPECT_EQ(root.subviews().size(), 2u);
    EXPECT_EQ(b->superview(), a.get());
    EXPECT_EQ(b->window(), window.get());
    // A view cannot become its own ancestor.
    b->addSubview(a);
    EXPECT_EQ(a->superview(), &root);
    a->removeFromSuperview();
    EXPECT_EQ(b->window(), nullptr);
}

TEST(ViewLayout, AutoresizingMasksShareTheSuperviewsGrowth)
{
    struct Case {
        std::uint32_t mask;
        Rect expected;
    };
    // The parent grows from 200 × 100 to 300 × 160; the child starts at (20, 10, 100, 50):
    // margins left 20, right 80, bottom 10, top 40.
    const Case cases[] = {
        {View::NotSizable, {20, 10, 100, 50}},
        {View::WidthSizable | View::HeightSizable, {20, 10, 200, 110}},
        {View::MinXMargin | View::MinYMargin, {120, 70, 100, 50}},
        {View::MaxXMargin | View::MaxYMargin, {20, 10, 100, 50}},
        // Width and right margin share 100 in proportion 100 : 80.
        {View::WidthSizable | View::MaxXMargin, {20, 10, 100 + 100.0 * 100 / 180, 50}},
        // Both margins: the view stays centred in proportion 20 : 80.
        {View::MinXMargin | View::MaxXMargin, {40, 10, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        auto parent = view({0, 0, 200, 100});
        auto child = view({20, 10, 100, 50});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrameSize({300, 160});
        EXPECT_NEAR(child->frame().origin.x, c.expected.origin.x, 1e-9);
        EXPECT_NEAR(child->frame().origin.y, c.expected.origin.y, 1e-9);
        EXPECT_NEAR(child->frame().size.width, c.expected.size.width, 1e-9);
        EXPECT_NEAR(child->frame().size.height, c.expected.size.height, 1e-9);
    }
    // In a flipped parent MinYMargin is the top margin: a view pinned to the bottom
    // (flexible top) moves down by the growth.
    auto parent = view({0, 0, 200, 100}, true);
    auto child = view({0, 10, 100, 50});
    child->setAutoresizingMask(View::MinYMargin);
    parent->addSubview(child);
    parent->setFrameSize({200, 160});
    EXPECT_EQ(child->frame().origin.y, 70);
    // Autoresizing can be switched off for the subviews.
    parent->setAutoresizesSubviews(false);
    parent->setFrameSize({200, 100});
    EXPECT_EQ(child->frame().origin.y, 70);
}
