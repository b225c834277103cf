/*
 * Checks Rect and EdgeInsets geometry: edge getters on rectangles with negative sizes, half-open
 * containment, intersection, union, inset, integral rounding, and insets in both orientations.
 */
#include <gtest/gtest.h>

#include "platform/graphics/EdgeInsets.h"
#include "platform/graphics/Rect.h"

using namespace qw::platform;

TEST(Rect, EdgeGettersReadTheStandardisedRectangle)
{
    struct Case {
        Rect r;
        double minX, midX, maxX, minY, midY, maxY, w, h;
    };
    // A negative width or height counts from the far edge: {40, 60, -30, -40} standardizes to {10,
    // 20, 30, 40}.
    const Case cases[] = {
        {{10, 20, 30, 40}, 10, 25, 40, 20, 40, 60, 30, 40},
        {{40, 60, -30, -40}, 10, 25, 40, 20, 40, 60, 30, 40},
        {{0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, 0, 0},
        {{-5, 5, 10, -10}, -5, 0, 5, -5, 0, 5, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.r));
        EXPECT_EQ(c.r.minX(), c.minX);
        EXPECT_EQ(c.r.midX(), c.midX);
        EXPECT_EQ(c.r.maxX(), c.maxX);
        EXPECT_EQ(c.r.minY(), c.minY);
        EXPECT_EQ(c.r.midY(), c.midY);
        EXPECT_EQ(c.r.maxY(), c.maxY);
        EXPECT_EQ(c.r.width(), c.w);
        EXPECT_EQ(c.r.height(), c.h);
    }
    EXPECT_EQ((Rect{40, 60, -30, -40}.standardized()), (Rect{10, 20, 30, 40}));
}

TEST(Rect, ContainmentIsHalfOpenAndEmptyRectsContainNothing)
{
    // Points on the minimum edges are inside and points on the maximum edges are outside; a rect
    // of zero width contains nothing.
    Rect r{0, 0, 10, 10};
    EXPECT_TRUE(r.contains(Point{0, 0}));
    EXPECT_TRUE(r.contains(Point{9.99, 9.99}));
    EXPECT_FALSE(r.contains(Point{10, 5}));
    EXPECT_FALSE(r.contains(Point{5, 10}));
    EXPECT_FALSE((Rect{0, 0, 0, 10}.contains(Point{0, 0})));
    EXPECT_TRUE(r.contains(Rect{0, 0, 10, 10}));
    EXPECT_FALSE(r.contains(Rect{1, 1, 10, 1}));
}

TEST(Rect, IntersectionUnionInsetAndIntegral)
{
    Rect a{0, 0, 10, 10}, b{5, 5, 10, 10}, far{20, 20, 1, 1};
    EXPECT_EQ(a.intersection(b), (Rect{5, 5, 5, 5}));
    EXPECT_TRUE(a.intersection(far).isEmpty());
    EXPECT_FALSE(a.intersects(Rect{10, 0, 5, 5})); // touching edges do not overlap
    EXPECT_EQ(a.unionWith(far), (Rect{0, 0, 21, 21}));
    // Union with an empty rect leaves the other rect unchanged.
    EXPECT_EQ(a.unionWith(Rect{}), a);
    EXPECT_EQ(a.insetBy(2, 3), (Rect{2, 3, 6, 4}));
    // integral floors the minimum edges and ceils the maximum ones: x 0.5 to 2.5 becomes 0 to 3,
    // and y 0.25 to 2.25 becomes 0 to 3.
    EXPECT_EQ((Rect{0.5, 0.25, 2, 2}.integral()), (Rect{0, 0, 3, 3}));
}

TEST(EdgeInsets, TopMeansTheVisualTopInBothOrientations)
{
    EdgeInsets in{1, 2, 3, 4};
    // With insets {1, 2, 3, 4} the rect loses 2 on the left and 4 on the right. Unflipped, y
    // starts after the bottom inset of 3; flipped, it starts after the top inset of 1; either way
    // the height is 50 − 4 = 46.
    EXPECT_EQ(in.inset(Rect{0, 0, 100, 50}), (Rect{2, 3, 94, 46}));
    EXPECT_EQ(in.inset(Rect{0, 0, 100, 50}, true), (Rect{2, 1, 94, 46}));
}
