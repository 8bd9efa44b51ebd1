/*
 * Compares three convex hull algorithms on small shapes with known answers, then on every outline
 * of the shared table. Their results differ in form: the monotone chain sorts its input in place
 * and repeats the first point at the end, while the other two return open lists. The helpers even
 * this out, so that one check of orientation and containment serves them all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/core/Exceptions.h"
#include "physics/common/ConvexHull.h"
#include "tests/physics/decomposition/OutlineTable.h"

using namespace GirderPhysics::Common;
using namespace GirderPhysics::Common::ConvexHull;
using Corbel::Framework::Vector2;

namespace {

// True when every point of the set lies inside or on the convex, counter-clockwise hull.
void ExpectHullHolds(const VertexList& hull, const VertexList& points) {
    // ASSERT leaves only this helper, not the test that called it, so the caller goes on to its
    // next check.
    ASSERT_GE(hull.Count(), 3);
    EXPECT_GT(hull.GetSignedArea(), 0.0f);
    // Zero, on the boundary, has to pass, because the hull's own corners are among the points.
    for (Vector2 p : points) EXPECT_GE(hull.PointInPolygon(p), 0) << p.X << "," << p.Y;
}

// Drops the repeated closing point of a monotone chain hull. The list must not be empty; it is
// taken by value, so the caller's copy stays closed.
VertexList Open(VertexList closed) {
    closed.pop_back();
    return closed;
}

}  // namespace

TEST(ConvexHull, MonotoneChainSortsTheListAndClosesTheHull) {
    VertexList square{Vector2(1, 1), Vector2(0, 0), Vector2(0, 1), Vector2(1, 0)};
    VertexList hull = MonotoneChainHull::ComputeHull(square);
    // The input itself is now ordered by X, then by Y; a caller that needs the outline's order
    // must pass a copy.
    EXPECT_EQ(square, (VertexList{Vector2(0, 0), Vector2(0, 1), Vector2(1, 0), Vector2(1, 1)}));
    EXPECT_EQ(hull, (VertexList{Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1), Vector2(0, 0)}));

    VertexList triangle{Vector2(0, 0), Vector2(2, 1), Vector2(1, 3)};
    EXPECT_EQ(MonotoneChainHull::ComputeHull(triangle).Count(), 4);

    VertexList column{Vector2(1, 2), Vector2(1, 0), Vector2(1, 1)};
    // Points on one line enclose nothing: the result runs from the lowest to the highest and back.
    EXPECT_EQ(MonotoneChainHull::ComputeHull(column), (VertexList{Vector2(1, 0), Vector2(1, 2), Vector2(1, 0)}));
    VertexList same{Vector2(1, 1), Vector2(1, 1)};
    EXPECT_EQ(MonotoneChainHull::ComputeHull(same), (VertexList{Vector2(1, 1), Vector2(1, 1)}));

    VertexList empty;
    EXPECT_THROW(MonotoneChainHull::ComputeHull(empty), Corbel::Framework::ArgumentException);
}

TEST(ConvexHull, PointOrderPutsNotANumberFirst) {
    MonotoneChainHull::PointOrder order;
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_LT(order.Compare(Vector2(1, 5), Vector2(2, 0)), 0);
    EXPECT_GT(order.Compare(Vector2(1, 5), Vector2(1, 0)), 0);
    EXPECT_EQ(order.Compare(Vector2(1, 5), Vector2(1, 5)), 0);
    // A plain less-than finds NaN equivalent to every number, which breaks sorting. Placing it
    // below all numbers and equal to itself keeps the order consistent.
    EXPECT_LT(order.Compare(Vector2(nan, 5), Vector2(-1e30f, 0)), 0);
    EXPECT_EQ(order.Compare(Vector2(nan, 0), Vector2(nan, 0)), 0);
}

TEST(ConvexHull, GiftWrappingWalksFromTheLowestPoint) {
    VertexList two{Vector2(0, 0), Vector2(1, 1)};
    EXPECT_EQ(GiftWrappingHull::ComputeHull(two), two);
    VertexList square{Vector2(0, 1), Vector2(0, 0), Vector2(1, 0), Vector2(1, 1)};
    VertexList hull = GiftWrappingHull::ComputeHull(square);
    ASSERT_EQ(hull.Count(), 4);
    // The list is open: four entries for four corners, with (0, 0) last.
    EXPECT_EQ(hull.back(), Vector2(0, 0));
    // Repeated points cannot keep the walk going past the vertex count.
    VertexList repeated{Vector2(0, 0), Vector2(0, 0), Vector2(0, 0), Vector2(0, 0)};
    EXPECT_LE(GiftWrappingHull::ComputeHull(repeated).Count(), 4);
}

TEST(ConvexHull, MelkmanGivesPositiveOrientationAndDropsCollinearStarts) {
    VertexList two{Vector2(0, 0), Vector2(1, 1)};
    EXPECT_EQ(MelkmanHull::ComputeHull(two), two);
    VertexList clockwise{Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)};
    VertexList hull = MelkmanHull::ComputeHull(clockwise);
    EXPECT_EQ(hull.Count(), 4);
    EXPECT_GT(hull.GetSignedArea(), 0.0f);
    for (Vector2 p : clockwise) EXPECT_TRUE(hull.Contains(p));
    // The second point lies straight between its neighbours, so it must go although it is one of
    // the first three.
    VertexList collinear{Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2)};
    VertexList trimmed = MelkmanHull::ComputeHull(collinear);
    EXPECT_FALSE(trimmed.Contains(Vector2(1, 0)));
    EXPECT_EQ(trimmed.Count(), 4);
    VertexList repeated{Vector2(0, 0), Vector2(0, 0), Vector2(0, 0), Vector2(0, 0)};
    EXPECT_LE(MelkmanHull::ComputeHull(repeated).Count(), 5);
}

TEST(ConvexHull, EveryAlgorithmEnclosesEveryTableOutline) {
    for (const auto& [name, outline] : GeometryTests::OutlineTable()) {
        SCOPED_TRACE(name);
        // The monotone chain reorders its argument, and the outline is still needed below in its
        // own order.
        VertexList sorted = outline;
        ExpectHullHolds(Open(MonotoneChainHull::ComputeHull(sorted)), outline);
        VertexList wrapped = GiftWrappingHull::ComputeHull(outline);
        VertexList melkman = MelkmanHull::ComputeHull(outline);
        ExpectHullHolds(melkman, outline);
        // Only the winding is evened out here, as the helper demands a positive area.
        if (wrapped.GetSignedArea() < 0) wrapped.Reverse();
        ExpectHullHolds(wrapped, outline);
        // Containment alone would also accept a polygon that is too large; agreement of two
        // separate algorithms to 0.01 percent of the area rules that out.
        EXPECT_NEAR(wrapped.GetArea(), melkman.GetArea(), melkman.GetArea() * 1e-4f);
    }
}
