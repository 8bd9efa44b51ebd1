/*
 * Samples a Catmull-Rom spline through its control points and checks position, normal, length,
 * even subdivision and edits of the point list. An open path clamps at its ends, while a closed
 * one wraps round to its first point. Length and subdivision build on sampled positions, so the
 * tests check them against GetVertices and GetLength as well as against plain geometry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "framework/core/Exceptions.h"
#include "physics/common/SplinePath.h"

using namespace GirderPhysics::Common;
using Corbel::Framework::ArgumentOutOfRangeException;
using Corbel::Framework::InvalidOperationException;
using Corbel::Framework::Vector2;

namespace {

void ExpectNear(Vector2 actual, Vector2 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
}

SplinePath Square() {
    SplinePath path{Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)};
    path.Closed = true;
    return path;
}

TEST(SplinePath, OpenPathPassesThroughItsPointsAndClampsTheEnds) {
    SplinePath path{Vector2(0, 0), Vector2(1, 0), Vector2(2, 0)};
    // DeltaT is the share of t that one segment of an open path covers: 1 / (3 - 1) = 0.5.
    EXPECT_EQ(path.DeltaT, 0.5f);
    EXPECT_EQ(path.GetPosition(0), Vector2(0, 0));
    EXPECT_EQ(path.GetPosition(0.5f), Vector2(1, 0));
    EXPECT_EQ(path.GetPosition(1), Vector2(2, 0));
    // The first segment repeats its start point in place of the point before it.
    ExpectNear(path.GetPosition(0.25f), Vector2(0.4375f, 0));
    ExpectNear(path.GetPosition(0.75f), Vector2(1.5625f, 0));
    // Past either end every index lands on that end.
    EXPECT_EQ(path.GetPosition(3), Vector2(2, 0));
    EXPECT_EQ(path.GetPosition(-4), Vector2(0, 0));
    // Far beyond the range of an int, so the value has to be bounded before it can serve as an
    // index.
    EXPECT_EQ(path.GetPosition(1e30f), Vector2(2, 0));
}

TEST(SplinePath, ClosedPathRunsBackToItsFirstPoint) {
    SplinePath path = Square();
    EXPECT_EQ(path.GetPosition(0), Vector2(0, 0));
    // Closing adds a fourth segment, so each one covers a quarter of t.
    EXPECT_EQ(path.GetPosition(0.25f), Vector2(1, 0));
    EXPECT_EQ(path.GetPosition(0.5f), Vector2(1, 1));
    EXPECT_EQ(path.GetPosition(0.75f), Vector2(0, 1));
    EXPECT_EQ(path.GetPosition(1), Vector2(0, 0));
    // The closing segment bends with its wrapped neighbours.
    ExpectNear(path.GetPosition(0.875f), Vector2(-0.125f, 0.5f));
    ExpectNear(path.GetPosition(0.125f), Vector2(0.5f, -0.125f));
    // Beyond [0, 1] the curve repeats instead of reading past the points.
    ExpectNear(path.GetPosition(1.875f), path.GetPosition(0.875f), 1e-4f);
    // Sampling a closed path must not leave an extra closing point in the list. DeltaT still
    // counts three open segments.
    EXPECT_EQ(path.ControlPoints.Count(), 4);
    EXPECT_EQ(path.DeltaT, 1.0f / 3.0f);
}

TEST(SplinePath, TooFewPointsFailEverySampling) {
    SplinePath path;
    path.Add(Vector2(1, 2));
    // One point leaves no segment, and 1 / 0 in floating point is infinity.
    EXPECT_TRUE(std::isinf(path.DeltaT));
    for (bool closed : {false, true}) {
        path.Closed = closed;
        EXPECT_THROW(path.GetPosition(0), InvalidOperationException);
        EXPECT_THROW(path.GetPositionNormal(0), InvalidOperationException);
        EXPECT_THROW(path.GetVertices(4), InvalidOperationException);
        EXPECT_THROW(path.GetLength(), InvalidOperationException);
        EXPECT_THROW(path.SubdivideEvenly(4), InvalidOperationException);
    }
    EXPECT_THROW(SplinePath().GetPosition(0.5f), InvalidOperationException);
    path.Add(Vector2(3, 2));
    EXPECT_EQ(path.DeltaT, 1.0f);
    // NaN compares false with everything, so bounds checks alone would not catch it.
    EXPECT_THROW(path.GetPosition(std::numeric_limits<float>::quiet_NaN()), ArgumentOutOfRangeException);
}

TEST(SplinePath, EditsKeepTheSegmentSpan) {
    SplinePath path(std::vector<Vector2>{Vector2(0, 0), Vector2(1, 0), Vector2(1, 0), Vector2(3, 0)});
    EXPECT_EQ(path.DeltaT, 1.0f / 3.0f);
    // Just one of the two equal points goes, and the span grows from 1/3 to 1/2.
    path.Remove(Vector2(1, 0));
    EXPECT_EQ(path.ControlPoints, VertexList({Vector2(0, 0), Vector2(1, 0), Vector2(3, 0)}));
    EXPECT_EQ(path.DeltaT, 0.5f);
    path.RemoveAt(0);
    EXPECT_EQ(path.DeltaT, 1.0f);
    // Two points remain, so index 2 is one past the last.
    EXPECT_THROW(path.RemoveAt(2), ArgumentOutOfRangeException);
    EXPECT_THROW(path.RemoveAt(-1), ArgumentOutOfRangeException);
    // Changing the list itself leaves the span alone.
    path.ControlPoints.Add(Vector2(5, 0));
    EXPECT_EQ(path.DeltaT, 1.0f);
    // The neighbour indexes wrap by the current count of three, although the path is not closed.
    EXPECT_EQ(path.NextIndex(2), 0);
    EXPECT_EQ(path.PreviousIndex(0), 2);
    EXPECT_EQ(path.NextIndex(0), 1);
}

TEST(SplinePath, TransformsMoveEveryControlPoint) {
    SplinePath path{Vector2(1, 0), Vector2(0, 2)};
    path.Translate(Vector2(1, 1));
    EXPECT_EQ(path.ControlPoints, VertexList({Vector2(2, 1), Vector2(1, 3)}));
    path.Scale(Vector2(2, -1));
    EXPECT_EQ(path.ControlPoints, VertexList({Vector2(4, -1), Vector2(2, -3)}));
    path.Rotate(float(M_PI / 2));
    // The turn is about the origin and takes (x, y) to (-y, x), so (4, -1) becomes (1, 4). The
    // cosine of a rounded quarter turn is not exactly zero, hence the tolerance.
    ExpectNear(path.ControlPoints[0], Vector2(1, 4));
    ExpectNear(path.ControlPoints[1], Vector2(3, 2));
    EXPECT_EQ(SplinePath({Vector2(1, 2), Vector2(-3, 0.5f)}).ToString(), "{X:1 Y:2} {X:-3 Y:0.5}");
}

TEST(SplinePath, VerticesStepFromZeroAndStopBeforeOne) {
    SplinePath path = Square();
    VertexList four = path.GetVertices(4);
    EXPECT_EQ(four, VertexList({Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)}));
    path.Closed = false;
    VertexList open = path.GetVertices(4);
    ASSERT_EQ(open.Count(), 4);
    // Steps of 1/4 end at 0.75, so the end point of an open path is not among its vertices.
    EXPECT_EQ(open[3], path.GetPosition(0.75f));
    // No step, or one that goes the wrong way, gives the start alone.
    EXPECT_EQ(path.GetVertices(0), VertexList({Vector2(0, 0)}));
    EXPECT_EQ(path.GetVertices(-3), VertexList({Vector2(0, 0)}));
}

TEST(SplinePath, NormalTurnsTheDirectionAQuarterClockwise) {
    SplinePath right{Vector2(0, 0), Vector2(5, 0)};
    // A direction (x, y) gives the normal (y, -x), so (1, 0) becomes (0, -1).
    ExpectNear(right.GetPositionNormal(0.3f), Vector2(0, -1));
    SplinePath up{Vector2(0, 0), Vector2(0, 5)};
    ExpectNear(up.GetPositionNormal(0.7f), Vector2(1, 0));
    SplinePath square = Square();
    // At the corner (1, 1) the curve heads from (1, 0) towards (0, 1), along (-1, 1), and its
    // normal is therefore (1, 1) scaled to unit length.
    ExpectNear(square.GetPositionNormal(0.5f), Vector2(std::sqrt(0.5f), std::sqrt(0.5f)), 1e-3f);
}

TEST(SplinePath, LengthSumsTheSampledPoints) {
    SplinePath line{Vector2(0, 0), Vector2(10, 0)};
    EXPECT_NEAR(line.GetLength(), 10.0f, 1e-3f);
    SplinePath square = Square();
    float closed = square.GetLength();
    VertexList v = square.GetVertices(100);
    float sum = 0;
    // NextVertex wraps at the last index, which adds the closing stretch to the sum.
    for (int i = 0; i < v.Count(); ++i) sum += Vector2::Distance(v[size_t(i)], v.NextVertex(i));
    EXPECT_NEAR(closed, sum, 1e-4f);
    // The four straight sides add up to 4, and the outward bow makes the curve longer.
    EXPECT_GT(closed, 4.0f);
    square.Closed = false;
    // Without the closing side about three units remain.
    EXPECT_LT(square.GetLength(), 3.3f);
}

TEST(SplinePath, SubdivisionSpacesPointsEvenlyFromHalfASpacing) {
    SplinePath line{Vector2(0, 0), Vector2(10, 0)};
    auto places = line.SubdivideEvenly(5);
    // The extra 0.001 is part of the spacing: 10 / 5 + 0.001 = 2.001, which puts the places near
    // 1.0, 3.0, 5.0 and 7.0.
    float spacing = line.GetLength() / 5 + 0.001f;
    ASSERT_EQ(places.size(), 4u);
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_NEAR(places[i].X, spacing * (0.5f + float(i)), 2e-3f) << i;
        EXPECT_NEAR(places[i].Y, 0, 1e-6f);
        // Z is the angle of the normal. For a path along +x the normal is (0, -1), which lies at
        // -90 degrees.
        EXPECT_NEAR(places[i].Z, -M_PI / 2, 1e-3f);
    }
    // On a curve the spacing is measured straight between neighbours.
    SplinePath square = Square();
    auto around = square.SubdivideEvenly(8);
    ASSERT_EQ(around.size(), 7u);
    float step = square.GetLength() / 8 + 0.001f;
    for (size_t i = 1; i < around.size(); ++i)
        EXPECT_NEAR(std::hypot(around[i].X - around[i - 1].X, around[i].Y - around[i - 1].Y), step, 2e-3f) << i;
    // The result has one place fewer than the divisions, so one division gives none, and zero
    // gives none either instead of failing.
    EXPECT_TRUE(line.SubdivideEvenly(1).empty());
    EXPECT_TRUE(line.SubdivideEvenly(0).empty());
}

}  // namespace
