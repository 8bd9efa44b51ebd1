/*
 * Checks the outline generators and the polygon simplifiers against small shapes whose vertices
 * can be worked out by hand. The generators are tested for vertex order, count and winding, and
 * for the arguments they refuse. The simplifiers are tested for which vertices they drop and for
 * inputs they must hand back unchanged, such as a triangle or a tolerance that allows nothing.
 */
#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "framework/core/Exceptions.h"
#include "physics/common/PolygonSimplifier.h"
#include "physics/common/ShapeOutlines.h"

using namespace GirderPhysics::Common;
using Corbel::Framework::Vector2;

namespace {

// Compares vertex by vertex, so the starting point and direction count too. The count is asserted
// first because a shorter list would be indexed past its end; that assertion leaves only this
// helper, and the calling test goes on.
void ExpectNear(const VertexList& actual, const VertexList& expected, float tolerance = 1e-5f) {
    ASSERT_EQ(actual.Count(), expected.Count());
    for (int i = 0; i < actual.Count(); ++i) {
        EXPECT_NEAR(actual[size_t(i)].X, expected[size_t(i)].X, tolerance) << "vertex " << i;
        EXPECT_NEAR(actual[size_t(i)].Y, expected[size_t(i)].Y, tolerance) << "vertex " << i;
    }
}

TEST(ShapeOutlines, Rectangles) {
    VertexList r = ShapeOutlines::CreateRectangle(1, 0.5f);
    ExpectNear(r, {Vector2(-1, -0.5f), Vector2(1, -0.5f), Vector2(1, 0.5f), Vector2(-1, 0.5f)});
    EXPECT_FLOAT_EQ(r.GetSignedArea(), 2.0f);
    // The corners are turned first and then moved: (-1, -0.5) turns by a quarter to (0.5, -1), and
    // adding (2, 3) gives (2.5, 2).
    ExpectNear(ShapeOutlines::CreateRectangle(1, 0.5f, Vector2(2, 3), float(std::numbers::pi / 2)),
               {Vector2(2.5f, 2), Vector2(2.5f, 4), Vector2(1.5f, 4), Vector2(1.5f, 2)});
}

TEST(ShapeOutlines, CurvedOutlines) {
    ExpectNear(ShapeOutlines::CreateCircle(1, 4), {Vector2(1, 0), Vector2(0, 1), Vector2(-1, 0), Vector2(0, -1)});
    // A single edge yields just the starting point at angle 0.
    ExpectNear(ShapeOutlines::CreateEllipse(2, 1, 1), {Vector2(2, 0)});
    EXPECT_TRUE(ShapeOutlines::CreateArc(1, 1, 1).empty());
    float h = float(std::sqrt(0.5));
    // Four sides of 45 degrees give the three inner points only, at 135, 90 and 45 degrees. The
    // arc is centred on the upward axis and runs clockwise.
    ExpectNear(ShapeOutlines::CreateArc(float(std::numbers::pi), 4, 1), {Vector2(-h, h), Vector2(0, 1), Vector2(h, h)});
    EXPECT_TRUE(ShapeOutlines::CreateEllipse(2, 1, 12).IsCounterClockwise());
}

TEST(ShapeOutlines, RoundedRectanglesAndCapsules) {
    // Each corner has one point more than its segments, plus one: two points for 0 segments, three
    // for 1.
    EXPECT_EQ(ShapeOutlines::CreateRoundedRectangle(4, 2, 0.5f, 0.5f, 0).Count(), 8);
    EXPECT_EQ(ShapeOutlines::CreateRoundedRectangle(4, 2, 0.5f, 0.5f, 1).Count(), 12);
    // Radii of exactly half the sides are still allowed, and each corner keeps its four points;
    // 2.5 below is over half the width of 4.
    VertexList rounded = ShapeOutlines::CreateRoundedRectangle(4, 2, 2, 1, 2);
    EXPECT_EQ(rounded.Count(), 16);
    EXPECT_EQ(rounded[0], Vector2(2, 0));
    EXPECT_TRUE(rounded.IsCounterClockwise());
    EXPECT_THROW(ShapeOutlines::CreateRoundedRectangle(4, 2, 2.5f, 0.5f, 1), Corbel::Framework::Exception);
    EXPECT_THROW(ShapeOutlines::CreateRoundedRectangle(4, 2, 0.5f, 0.5f, -1), Corbel::Framework::Exception);

    // The radii come off the height: 4 - 1 - 0.5 leaves straight sides of 2.5, from -1.25 to 1.25.
    // One edge per end adds no point between the corners.
    ExpectNear(ShapeOutlines::CreateCapsule(4, 1, 1, 0.5f, 1),
               {Vector2(1, 1.25f), Vector2(-1, 1.25f), Vector2(-0.5f, -1.25f), Vector2(0.5f, -1.25f)});
    // Eight edges take nine points at each end.
    EXPECT_EQ(ShapeOutlines::CreateCapsule(4, 1, 8).Count(), 18);
    struct Bad {
        float height, top;
        int topEdges;
        float bottom;
        int bottomEdges;
        const char* parameter;
    };
    // The first row also has a radius too large for its height, so it shows that the height is
    // checked first. A radius of 2 is exactly half the height of 4 and already refused. NaN fails
    // every ordered comparison, so a plain test for height <= 0 would let it through.
    const Bad bad[] = {{0, 1, 1, 1, 1, "height"},        {4, 0, 1, 1, 1, "topRadius"},
                       {4, 1, 0, 1, 1, "topEdges"},      {4, 1, 1, -1, 1, "bottomRadius"},
                       {4, 1, 1, 1, 0, "bottomEdges"},   {4, 2, 1, 1, 1, "topRadius"},
                       {4, 1, 1, 2, 1, "bottomRadius"},  {NAN, 1, 1, 1, 1, "height"}};
    for (const Bad& b : bad) {
        try {
            ShapeOutlines::CreateCapsule(b.height, b.top, b.topEdges, b.bottom, b.bottomEdges);
            // Reached only when the call returns without throwing.
            ADD_FAILURE() << b.parameter;
        } catch (const Corbel::Framework::ArgumentException& e) {
            EXPECT_EQ(e.ParamName, b.parameter);
        }
    }
    EXPECT_THROW(ShapeOutlines::CreateCapsule(2, 1, 4), Corbel::Framework::ArgumentException);
}

TEST(ShapeOutlines, Gears) {
    EXPECT_TRUE(ShapeOutlines::CreateGear(1, 0, 50, 0.2f).empty());
    // Four points per tooth; a negative tip size below leaves two, and one above 100 acts like
    // 100.
    EXPECT_EQ(ShapeOutlines::CreateGear(1, 6, 50, 0.2f).Count(), 24);
    EXPECT_EQ(ShapeOutlines::CreateGear(1, 6, -20, 0.2f).Count(), 12);
    ExpectNear(ShapeOutlines::CreateGear(1, 6, 150, 0.2f), ShapeOutlines::CreateGear(1, 6, 100, 0.2f));
}

TEST(PolygonSimplifier, CollinearPoints) {
    VertexList square{Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2)};
    EXPECT_EQ(PolygonSimplifier::RemoveCollinearPoints(square),
              (VertexList{Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2)}));
    // With every point on one line no corner is left, whereas a list of two points comes back as
    // it is.
    EXPECT_TRUE(PolygonSimplifier::RemoveCollinearPoints(VertexList{Vector2(0, 0), Vector2(1, 1), Vector2(2, 2)}).empty());
    VertexList two{Vector2(0, 0), Vector2(1, 1)};
    EXPECT_EQ(PolygonSimplifier::RemoveCollinearPoints(two), two);
    // A doubled area of 1e-7 is not exactly zero.
    VertexList thin{Vector2(0, 0), Vector2(1, 1e-7f), Vector2(2, 0), Vector2(1, 5)};
    EXPECT_EQ(PolygonSimplifier::RemoveCollinearPoints(thin).Count(), 4);
}

TEST(PolygonSimplifier, DouglasPeuckerKeepsTheEndsOfAFlatZigZag) {
    VertexList zigzag{Vector2(0, 0), Vector2(1, 0.05f), Vector2(2, -0.05f), Vector2(3, 0.05f), Vector2(4, 0)};
    // The inner points stay within 0.05 of the line between the ends, under the tolerance of 0.1.
    EXPECT_EQ(PolygonSimplifier::SimplifyDouglasPeucker(zigzag, 0.1f), (VertexList{Vector2(0, 0), Vector2(4, 0)}));
    VertexList peak{Vector2(0, 0), Vector2(1, 1.52f), Vector2(2, 3), Vector2(3, 1.48f), Vector2(4, 0)};
    // The peak is 3 away from the base line and splits the list. The points beside it then lie
    // about 0.01 from the new lines and go.
    EXPECT_EQ(PolygonSimplifier::SimplifyDouglasPeucker(peak, 0.1f),
              (VertexList{Vector2(0, 0), Vector2(2, 3), Vector2(4, 0)}));
    EXPECT_DOUBLE_EQ(PolygonSimplifier::PointDistance(Vector2(0, 0), Vector2(3, 4)), 5.0);
    // No inner vertex has a measurable distance: nothing to split at.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so no farthest vertex is found. Even with a tolerance of 0
    // the call must finish with the two ends.
    VertexList unmeasurable{Vector2(0, 0), Vector2(nan, nan), Vector2(4, 0)};
    EXPECT_EQ(PolygonSimplifier::SimplifyDouglasPeucker(unmeasurable, 0.0f).Count(), 2);
}

TEST(PolygonSimplifier, AreaChange) {
    VertexList triangle{Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)};
    // A triangle is returned before the tolerance is checked; the same -1 throws for the square.
    EXPECT_EQ(PolygonSimplifier::DropByAreaChange(triangle, -1), triangle);
    VertexList square{Vector2(0, 0), Vector2(1, 0), Vector2(2, 0.001f), Vector2(2, 2), Vector2(0, 2)};
    EXPECT_THROW(PolygonSimplifier::DropByAreaChange(square, -1), Corbel::Framework::ArgumentOutOfRangeException);
    // At (1, 0) the triangle with its neighbours has an area of 0.0005, while at the other corners
    // it is about 1 or more, so just one vertex goes.
    EXPECT_EQ(PolygonSimplifier::DropByAreaChange(square, 0.01f).Count(), 4);
    EXPECT_THROW(PolygonSimplifier::DropByAreaChange(square, 100), Corbel::Framework::ArgumentOutOfRangeException);
}

TEST(PolygonSimplifier, NearParallelEdgesDuplicatesAndEveryNth) {
    VertexList square{Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2)};
    VertexList strict = square;
    // The outline is edited in place, hence the copy. A tolerance of 0 keeps even the perfectly
    // straight corner at (1, 0).
    PolygonSimplifier::MergeNearParallelEdges(strict, 0);
    EXPECT_EQ(strict, square);
    PolygonSimplifier::MergeNearParallelEdges(square, 0.01f);
    EXPECT_EQ(square, (VertexList{Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2)}));
    VertexList triangle{Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)};
    PolygonSimplifier::MergeNearParallelEdges(triangle, 1);
    // However large the tolerance, a triangle keeps its three corners.
    EXPECT_EQ(triangle.Count(), 3);

    // Repeats need not be neighbours; the first occurrence stays and the order is kept.
    EXPECT_EQ(PolygonSimplifier::RemoveDuplicatePoints({Vector2(0, 0), Vector2(1, 0), Vector2(0, 0), Vector2(1, 1)}),
              (VertexList{Vector2(0, 0), Vector2(1, 0), Vector2(1, 1)}));
    // Signed zeros are the same point.
    EXPECT_EQ(PolygonSimplifier::RemoveDuplicatePoints(
                  {Vector2(0, 0), Vector2(1, -0.0f), Vector2(-0.0f, 0), Vector2(1, 0)}),
              (VertexList{Vector2(0, 0), Vector2(1, 0)}));
    VertexList six{Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(3, 0), Vector2(4, 0), Vector2(5, 0)};
    // Counting starts at index 0, which is dropped itself: 0, 2 and 4 go. A step of 0 leaves the
    // list unchanged.
    EXPECT_EQ(PolygonSimplifier::DropEveryNth(six, 2), (VertexList{Vector2(1, 0), Vector2(3, 0), Vector2(5, 0)}));
    EXPECT_EQ(PolygonSimplifier::DropEveryNth(six, 0), six);
}

}  // namespace
