/*
 * Pins down an integer rectangle whose right and bottom edges belong to it, so a width of 10 from
 * 0 covers x = 0 to 10. Containment and intersection run from tables through the returning and the
 * by-reference overloads. The other tests follow one rectangle through inflating and offsetting
 * into a negative size, then check that sums wrap around at the int limits.
 */
#include <gtest/gtest.h>

#include <climits>

#include "framework/math/Rectangle.h"

using namespace Corbel::Framework;

TEST(RectangleTest, EdgesAreInside) {
    const Rectangle r(0, 0, 10, 10);
    struct Case {
        Point point;
        bool inside;
    };
    const Case points[] = {{{0, 0}, true}, {{10, 10}, true}, {{10, 0}, true}, {{0, 10}, true},
                           {{11, 5}, false}, {{-1, 5}, false}, {{5, 11}, false}, {{5, -1}, false}};
    for (const auto& c : points) {
        EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.ToString();
        // Starts as the opposite of the expected answer, so an overload that does not write its
        // output fails.
        bool byRef = !c.inside;
        r.Contains(c.point, byRef);
        EXPECT_EQ(byRef, c.inside) << c.point.ToString();
    }

    struct RectCase {
        Rectangle other;
        bool intersects;
        bool contains;
    };
    const RectCase rects[] = {
        {{10, 10, 5, 5}, true, false},  // touches a corner
        {{11, 0, 5, 5}, false, false},
        {{0, 0, 10, 10}, true, true},   // itself
        {{5, 5, 6, 1}, true, false},    // right edge at 11
        {{2, 2, 8, 8}, true, true},
        {{-5, 3, 5, 1}, true, false},   // shares the left edge
    };
    for (const auto& c : rects) {
        EXPECT_EQ(r.Intersects(c.other), c.intersects) << c.other.ToString();
        EXPECT_EQ(r.Contains(c.other), c.contains) << c.other.ToString();
        bool byRef = !c.intersects;
        r.Intersects(c.other, byRef);
        EXPECT_EQ(byRef, c.intersects);
    }

    EXPECT_TRUE(Rectangle::Empty.Contains(0, 0));
    // Empty is the single point (0, 0) and still touches things: this rectangle ends at -3 + 3 =
    // 0.
    EXPECT_TRUE(Rectangle::Empty.Intersects({-3, -3, 3, 3}));
    EXPECT_TRUE(Rectangle::Empty.Intersects({0, 0, 4, 4}));
    EXPECT_FALSE(Rectangle::Empty.Intersects({1, 1, 4, 4}));
}

TEST(RectangleTest, CentreInflateAndOffset) {
    EXPECT_EQ(Rectangle(0, 0, 5, 5).GetCenter(), Point(2, 2));
    // Halving truncates toward zero: -5 / 2 is -2, not -3.
    EXPECT_EQ(Rectangle(0, 0, -5, -5).GetCenter(), Point(-2, -2));

    Rectangle r(10, 10, 4, 4);
    // The amounts apply to both sides, so the size changes by twice as much: X 10 - 2 = 8, Width 4
    // + 2 * 2 = 8.
    r.Inflate(2, 3);
    EXPECT_EQ(r, Rectangle(8, 7, 8, 10));
    // Shrinking does not stop at zero: Width 8 - 2 * 5 = -2, with X at 8 + 5 = 13. The right edge,
    // 11, is then left of X.
    r.Inflate(-5, -6);
    EXPECT_EQ(r, Rectangle(13, 13, -2, -2));
    EXPECT_EQ(r.GetRight(), 11);
    EXPECT_FALSE(r.Contains(12, 12));  // a negative extent contains nothing

    r.Offset(Point(-3, 7));
    r.Offset(1, 1);
    EXPECT_EQ(r.X, 11);
    EXPECT_EQ(r.Y, 21);
}

TEST(RectangleTest, SumsWrapAndHashes) {
    const Rectangle edge(INT_MAX, INT_MAX, 1, 1);
    EXPECT_EQ(edge.GetRight(), INT_MIN);
    EXPECT_EQ(edge.GetBottom(), INT_MIN);
    EXPECT_FALSE(edge.Contains(INT_MAX, INT_MAX));  // the right edge wrapped below X
    EXPECT_EQ(Rectangle(INT_MAX, 0, 0, 1).GetHashCode(), INT_MIN);
    // INT_MAX + INT_MAX / 2 = 3221225470, which is -1073741826 after subtracting 2^32.
    EXPECT_EQ(Rectangle(INT_MAX, INT_MAX, INT_MAX, INT_MAX).GetCenter(), Point(-1073741826, -1073741826));
    Rectangle big(0, 0, INT_MAX, INT_MAX);
    // Width is INT_MAX + 2 * INT_MAX = 6442450941, and less 2^32 that leaves 2147483645.
    big.Inflate(INT_MAX, 0);
    EXPECT_EQ(big.X, -INT_MAX);
    EXPECT_EQ(big.Width, 2147483645);

    // The hash is a sum of the fields, so reordered fields collide; equality still tells them
    // apart.
    EXPECT_EQ(Rectangle(1, 2, 3, 4).GetHashCode(), Rectangle(4, 3, 2, 1).GetHashCode());
    EXPECT_EQ(Point(1, 2).GetHashCode(), Point(2, 1).GetHashCode());
    EXPECT_EQ(Point(INT_MAX, 1).GetHashCode(), INT_MIN);
    EXPECT_NE(Rectangle(1, 2, 3, 4), Rectangle(4, 3, 2, 1));
    EXPECT_TRUE(Rectangle(1, 2, 3, 4).Equals(std::any(Rectangle(1, 2, 3, 4))));
    EXPECT_FALSE(Rectangle(0, 0, 0, 0).Equals(std::any(Point())));
    EXPECT_FALSE(Point().Equals(std::any(Rectangle())));

    EXPECT_EQ(Rectangle(1, -2, 3, 4).ToString(), "{X:1 Y:-2 Width:3 Height:4}");
    EXPECT_EQ(Point(3, -4).ToString(), "{X:3 Y:-4}");
}
