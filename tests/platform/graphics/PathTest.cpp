#include <gtest/gtest.h>

#include "platform/graphics/Path.h"

using namespace qw::platform;

TEST(Path, RoundedRectClampsEachRadiusToHalfItsSide)
{
    Path p = Path::roundedRect({0, 0, 100, 20}, 30, 30);
    // The first point sits one x radius in from the left; the y radius is clamped to 10.
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(p.elements().front().points[0], (Point{30, 0}));
    EXPECT_EQ(p.elements()[2].op, Path::Op::CurveTo);
    EXPECT_EQ(p.elements()[2].points[2], (Point{100, 10}));
    EXPECT_EQ(p.bounds(), (Rect{0, 0, 100, 20}));
    // Zero radius degenerates to a plain rectangle.
    EXPECT_EQ(Path::roundedRect({0, 0, 10, 10}, 0, 5).elements().size(), Path::rect({0, 0, 10, 10}).elements().size());
}

TEST(Path, PolygonIsClosedAndLineToWithoutStartMoves)
{
    Path tri = Path::polygon({{0, 50}, {30, 66}, {30, 33}});
    ASSERT_EQ(tri.elements().size(), 4u);
    EXPECT_EQ(tri.elements()[0].op, Path::Op::MoveTo);
    EXPECT_EQ(tri.elements()[3].op, Path::Op::Close);
    EXPECT_EQ(tri.bounds(), (Rect{0, 33, 30, 33}));

    Path p;
    p.lineTo({1, 2});
    EXPECT_EQ(p.elements()[0].op, Path::Op::MoveTo);
    EXPECT_TRUE(Path::polygon(std::vector<Point>{}).isEmpty());
}
