/*
 * Checks the polygon queries, in-place edits and outline tracing of VertexList, then the line and
 * angle helpers beside it. The tests share one constant square and copy it before changing it, so
 * they can run in any order. Small shapes have expected values worked out by hand; random tangles
 * are checked by properties instead: the traced boundary must be simple and must hold the points
 * it came from. Counter-clockwise area is positive throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "framework/core/Exceptions.h"
#include "physics/common/LineMath.h"
#include "physics/common/PhysicsMath.h"
#include "physics/common/ShapeOutlines.h"
#include "physics/common/VertexList.h"

using namespace GirderPhysics::Common;
using Corbel::Framework::Vector2;

namespace {

const VertexList UnitSquare{Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)};

TEST(VertexList, MeasuresTheUnitSquare) {
    VertexList v = UnitSquare;
    EXPECT_FLOAT_EQ(v.GetSignedArea(), 1.0f);
    EXPECT_TRUE(v.IsCounterClockwise());
    EXPECT_TRUE(v.IsConvex());
    EXPECT_TRUE(v.IsSimple());
    EXPECT_FALSE(v.HasCrossing());
    EXPECT_EQ(v.GetCentroid(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(v.GetBounds().LowerBound, Vector2(0, 0));
    EXPECT_EQ(v.GetBounds().UpperBound, Vector2(1, 1));
    // The radius is that of a circle of equal area: the square root of 1 / pi, about 0.564.
    EXPECT_FLOAT_EQ(v.GetRadius(), std::sqrt(1.0f / float(std::numbers::pi)));
    EXPECT_EQ(v.NextIndex(3), 0);
    EXPECT_EQ(v.PreviousIndex(0), 3);
    EXPECT_FALSE(v.FindPolygonProblem());
    float min, max;
    // The axis is used as given, without normalising: corner (1, 1) projects to 1 + 1 = 2, where a
    // unit axis would give about 1.414.
    v.ProjectOntoAxis(Vector2(1, 1), min, max);
    EXPECT_FLOAT_EQ(min, 0);
    EXPECT_FLOAT_EQ(max, 2);
}

TEST(VertexList, ReversedSquareIsClockwiseUntilForced) {
    VertexList v = UnitSquare;
    v.Reverse();
    EXPECT_FLOAT_EQ(v.GetSignedArea(), -1.0f);
    EXPECT_FALSE(v.IsCounterClockwise());
    // Convexity holds only for counter-clockwise order, so the same square fails once reversed.
    EXPECT_FALSE(v.IsConvex());
    v.ForceCounterClockwise();
    EXPECT_TRUE(v.IsCounterClockwise());
    EXPECT_FLOAT_EQ(v.GetArea(), 1.0f);
}

TEST(VertexList, EmptyAndShortLists) {
    VertexList empty;
    EXPECT_EQ(empty.GetSignedArea(), 0.0f);
    EXPECT_TRUE(empty.IsCounterClockwise());
    EXPECT_TRUE(empty.IsConvex());
    // With no vertex to lower it, the bound stays at the largest float.
    EXPECT_EQ(empty.GetBounds().LowerBound.X, 3.4028235e38f);
    float min, max;
    EXPECT_THROW(empty.ProjectOntoAxis(Vector2(1, 0), min, max), Corbel::Framework::ArgumentOutOfRangeException);
    int code;
    std::string message;
    // The last failing check wins; a segment's two edges are parallel, which ends the checks.
    VertexList segment{Vector2(0, 0), Vector2(1, 0)};
    EXPECT_TRUE(segment.FindPolygonProblem(code, message));
    EXPECT_EQ(code, 4);
    VertexList point{Vector2(1, 1)};
    EXPECT_TRUE(point.FindPolygonProblem(code, message));
    EXPECT_EQ(code, 3);
    VertexList nonagon = ShapeOutlines::CreateCircle(1, 9);
    EXPECT_TRUE(nonagon.FindPolygonProblem(code, message));
    EXPECT_EQ(code, 0);
    EXPECT_NE(message.find("8"), std::string::npos);
}

TEST(VertexList, StraightCornerIsAProblem) {
    // The corner at (1, 0) lies on the line from (0, 0) to (2, 0), so its turn is zero, which does
    // not count as convex.
    VertexList v{Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2)};
    EXPECT_FALSE(v.IsConvex());
    int code;
    std::string message;
    EXPECT_TRUE(v.FindPolygonProblem(code, message));
    EXPECT_EQ(code, 4);
}

TEST(VertexList, PointInPolygonByWindingAndAngle) {
    struct Case {
        Vector2 point;
        int winding;
        bool byAngle;
    };
    // PointInPolygon gives 1 inside, 0 on an edge and -1 outside; (1, 0.5) sits on the right side.
    const Case cases[] = {{Vector2(0.5f, 0.5f), 1, true}, {Vector2(1, 0.5f), 0, false}, {Vector2(2, 0.5f), -1, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(UnitSquare.PointInPolygon(c.point), c.winding) << c.point.ToString();
        // The angle method is not held to an answer on the boundary, so byAngle is not read for
        // the middle row.
        if (c.winding != 0) {
            EXPECT_EQ(UnitSquare.PointInPolygonByAngle(c.point), c.byAngle) << c.point.ToString();
        }
    }
}

TEST(VertexList, BowTieIsNotSimpleAndTracesThroughTheCrossing) {
    VertexList bowTie{Vector2(0, 0), Vector2(1, 1), Vector2(1, 0), Vector2(0, 1)};
    EXPECT_FALSE(bowTie.IsSimple());
    EXPECT_TRUE(bowTie.HasCrossing());
    VertexList outline = VertexList::TraceOutline(bowTie);
    EXPECT_TRUE(outline.Contains(Vector2(0.5f, 0.5f)));
    for (const Vector2& corner : bowTie) EXPECT_TRUE(outline.Contains(corner)) << corner.ToString();
    // The first and third edges cross at (0.5, 0.5), and the boundary passes that point once for
    // each lobe: 4 corners + 2 = 6.
    EXPECT_EQ(outline.Count(), 6);
}

// The outline's points on a circle, joined in steps of k: every edge crosses many others.
VertexList Star(int n, int k) {
    VertexList v;
    for (int i = 0; i < n; ++i) {
        // The remainder keeps the angle within one turn. For n = 56 and k = 27, which share no
        // factor, the points come in the order 0, 27, 54, 25 and so on, each used once.
        float a = float(i * k % n) * 6.2831855f / float(n);
        v.Add(Vector2(10 * std::cos(a), 10 * std::sin(a)));
    }
    return v;
}

TEST(VertexList, TraceOutlineOfATangledOutlineIsItsOuterBoundary) {
    // 56 vertices joined across the circle: 1456 crossings. Tracing took half a minute when each crossing
    // restarted the search.
    VertexList star = Star(56, 27);
    VertexList outline = VertexList::TraceOutline(star);
    // Each tip and the crossing between each pair of neighbouring tips.
    ASSERT_EQ(outline.Count(), 112);
    for (const Vector2& tip : star) EXPECT_TRUE(outline.Contains(tip)) << tip.ToString();
    EXPECT_TRUE(outline.IsSimple());

    unsigned state = 3;
    auto next = [&] {
        // Unsigned overflow wraps by definition, so the fixed start gives a repeatable sequence.
        // Dropping 8 bits leaves 24, which a float holds exactly; the result runs from -10 to just
        // under 10.
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24) * 20 - 10;
    };
    for (int trial = 0; trial < 5; ++trial) {
        VertexList tangle;
        for (int i = 0; i < 56; ++i) tangle.Add(Vector2(next(), next()));
        VertexList boundary = VertexList::TraceOutline(tangle);
        SCOPED_TRACE(tangle.ToString());
        ASSERT_GE(boundary.Count(), 3);
        EXPECT_TRUE(boundary.IsSimple());
        // Nothing of the tangle lies outside its outer boundary.
        for (const Vector2& v : tangle) EXPECT_GE(boundary.PointInPolygon(v), 0) << v.ToString();
    }
    EXPECT_THROW(VertexList::TraceOutline(VertexList{Vector2(0, 0), Vector2(NAN, 1), Vector2(1, 0)}),
                 Corbel::Framework::ArgumentException);
}

TEST(VertexList, TransformsInPlace) {
    VertexList v{Vector2(1, 0), Vector2(0, 2)};
    v.Translate(Vector2(1, 1));
    // The order matters: (1, 0) moves to (2, 1) and scales to (4, -1), while scaling first would
    // end at (3, 1).
    v.Scale(Vector2(2, -1));
    EXPECT_EQ(v[0], Vector2(4, -1));
    EXPECT_EQ(v[1], Vector2(2, -3));
    VertexList r{Vector2(1, 0)};
    r.Rotate(float(std::numbers::pi / 2));
    EXPECT_NEAR(r[0].X, 0, 1e-6f);
    EXPECT_NEAR(r[0].Y, 1, 1e-6f);
}

TEST(LineMath, Intersections) {
    Vector2 p;
    EXPECT_TRUE(LineMath::LineIntersect(Vector2(0, 0), Vector2(2, 0), Vector2(1, -1), Vector2(1, 1), p));
    EXPECT_EQ(p, Vector2(1, 0));
    // Segments that meet at both their start points are not reported, while the end of one on the
    // start of the next is.
    EXPECT_FALSE(LineMath::LineIntersect(Vector2(0, 0), Vector2(1, 0), Vector2(0, 0), Vector2(0, 1), p));
    EXPECT_TRUE(LineMath::LineIntersect(Vector2(0, 0), Vector2(1, 0), Vector2(1, 0), Vector2(1, 1), p));
    EXPECT_EQ(p, Vector2(1, 0));
    // SegmentsIntersect is stricter: a shared end, or an end resting on the other segment, is no
    // crossing.
    EXPECT_FALSE(LineMath::SegmentsIntersect(Vector2(0, 0), Vector2(1, 0), Vector2(1, 0), Vector2(1, 1), p));
    EXPECT_FALSE(LineMath::SegmentsIntersect(Vector2(0, 0), Vector2(2, 0), Vector2(2, -1), Vector2(2, 1), p));
    EXPECT_TRUE(LineMath::SegmentsIntersect(Vector2(0, 0), Vector2(2, 2), Vector2(0, 2), Vector2(2, 0), p));
    EXPECT_EQ(p, Vector2(1, 1));
    // Parallel lines.
    EXPECT_FALSE(LineMath::LineIntersect(Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1), p));
    // A miss resets p, which still held (1, 1). Callers need the return value, since zero can also
    // be a real crossing.
    EXPECT_EQ(p, Vector2::Zero);
    EXPECT_EQ(LineMath::LineIntersection(Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)), Vector2::Zero);
    // A segment against the extension of a line.
    EXPECT_TRUE(LineMath::LineIntersect(Vector2(0, 0), Vector2(1, 0), Vector2(3, -1), Vector2(3, 1), false, true, p));
    EXPECT_EQ(p, Vector2(3, 0));
    // With both ends equal the segment is a point, and the distance is sqrt(9 + 16) = 5.
    EXPECT_FLOAT_EQ(LineMath::DistanceToSegment(Vector2(3, 4), Vector2(0, 0), Vector2(0, 0)), 5.0f);
    std::vector<Vector2> found;
    LineMath::SegmentBoxIntersections(Vector2(-1, 0.5f), Vector2(2, 0.5f), AABB{Vector2(0, 0), Vector2(1, 1)}, found);
    EXPECT_EQ(found.size(), 2u);
}

TEST(PhysicsMath, AnglesAndPredicates) {
    EXPECT_NEAR(PhysicsMath::VectorAngle(Vector2(1, 0), Vector2(-1, -0.0001f)), -std::numbers::pi, 1e-3);
    // The directions lie close to pi and -pi, so their plain difference is about -2 pi + 0.0002;
    // wrapping brings it to 0.0002.
    double wrapped = PhysicsMath::VectorAngle(Vector2(-1, 0.0001f), Vector2(-1, -0.0001f));
    EXPECT_GT(wrapped, 0.0);
    EXPECT_LT(wrapped, 0.001);
    // The first pair is one float step apart, about 1.2e-7, and the second about 1e-6, so the
    // tolerance has to lie between them.
    EXPECT_TRUE(PhysicsMath::FloatEquals(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(PhysicsMath::FloatEquals(1.0f, 1.000001f));
    // The three points span a triangle whose doubled area is 2.001 - 2 = 0.001: too much for the
    // default tolerance, within 0.01.
    EXPECT_FALSE(PhysicsMath::Collinear(Vector2(0, 0), Vector2(1, 1), Vector2(2, 2.001f)));
    EXPECT_TRUE(PhysicsMath::Collinear(Vector2(0, 0), Vector2(1, 1), Vector2(2, 2.001f), 0.01f));
}

}  // namespace
