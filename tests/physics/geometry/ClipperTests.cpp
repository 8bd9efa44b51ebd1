/*
 * Exercises the polygon clipper on small outlines whose results can be worked out by hand. A table
 * of shape pairs goes through intersection, union and difference with the clip in both windings,
 * and the summed signed areas must fit together. Areas cannot show a misplaced result, so another
 * test looks at coordinates, vertex counts and windings. The rest call the slicing, sign and
 * chaining steps directly, then pass in polygons that must be refused.
 */
#include <gtest/gtest.h>

#include <limits>

#include "framework/core/Exceptions.h"
#include "physics/common/ShapeOutlines.h"
#include "physics/common/SimplicialClipper.h"

using namespace GirderPhysics::Common;
using Corbel::Framework::Vector2;

namespace {

// The vertices start at (x0, y0) and go counter-clockwise with y up, given x0 < x1 and y0 < y1.
// Tests that compare whole vertex lists depend on this start and order.
VertexList Box(float x0, float y0, float x1, float y1) {
    return {Vector2(x0, y0), Vector2(x1, y0), Vector2(x1, y1), Vector2(x0, y1)};
}

// Outer outlines count, holes (clockwise) take away.
double SignedArea(const std::vector<VertexList>& outlines) {
    double area = 0;
    for (const VertexList& outline : outlines) area += outline.GetSignedArea();
    return area;
}

struct ClipCase {
    const char* Name;
    VertexList Subject, Clip;
    double Intersection;  // the area both share
};

}  // namespace

TEST(SimplicialClipper, AreasFollowInclusionExclusion) {
    // The L has area 3 + 2 = 5. The square from 0.5 to 2.5 covers 2 x 0.5 = 1 of its foot and 0.5
    // x 1.5 = 0.75 of its upright, which gives the 1.75 in the table.
    const VertexList l{Vector2(0, 0), Vector2(3, 0), Vector2(3, 1), Vector2(1, 1), Vector2(1, 3), Vector2(0, 3)};
    const ClipCase cases[] = {
        {"squares over a corner", Box(0, 0, 2, 2), Box(1, 1, 3, 3), 1},
        {"an L and a square", l, Box(0.5f, 0.5f, 2.5f, 2.5f), 1.75},
        {"a square inside another", Box(0, 0, 4, 4), Box(1, 1, 2, 2), 1},
        {"squares sharing part of a side", Box(0, 0, 2, 2), Box(2, 1, 4, 3), 0},
        {"squares sharing a whole side", Box(0, 0, 2, 2), Box(0, 2, 2, 3), 0},
        {"disjoint squares", Box(0, 0, 1, 1), Box(5, 5, 6, 7), 0},
        {"identical squares", Box(0, 0, 2, 2), Box(0, 0, 2, 2), 4},
        {"identical Ls", l, l, 5},
        {"a turned square over a square", Box(0, 0, 2, 2), ShapeOutlines::CreateRectangle(1, 1, Vector2(2, 2), 0.5f), 0},
    };
    for (const ClipCase& c : cases)
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (reversed ? ", clip clockwise" : ""));
            // Reversing a copy leaves the table row as it was. The expected areas are the same for
            // both windings, so the clipper must not depend on the clip's direction.
            VertexList clip = c.Clip;
            if (reversed) clip.Reverse();
            double a = c.Subject.GetArea(), b = clip.GetArea();
            double both = c.Intersection;
            // The 0 in this row is not the expected area: the overlap is measured with the
            // clipper, and union and difference must then agree with it. The row is recognised by
            // its name, so the two strings have to change together.
            if (std::string(c.Name) == "a turned square over a square") {
                ClipError e;
                both = SignedArea(SimplicialClipper::Intersection(c.Subject, clip, e));
                EXPECT_GT(both, 0.5);
            }
            // The error starts as a failure value before each call, so NoError afterwards shows
            // that the call itself wrote it.
            ClipError error = ClipError::UnclosedChain;
            auto meet = SimplicialClipper::Intersection(c.Subject, clip, error);
            EXPECT_EQ(error, ClipError::NoError);
            EXPECT_NEAR(SignedArea(meet), both, 1e-4);
            // Squares that only touch must give no outline at all, not one of zero area. The exact
            // comparison works because those rows hold a literal 0.
            EXPECT_EQ(meet.empty(), both == 0);
            error = ClipError::UnclosedChain;
            auto joined = SimplicialClipper::Union(c.Subject, clip, error);
            EXPECT_EQ(error, ClipError::NoError);
            // For the squares over a corner this is 4 + 4 - 1 = 7, and the difference below is 4 -
            // 1 = 3.
            EXPECT_NEAR(SignedArea(joined), a + b - both, 1e-4);
            error = ClipError::UnclosedChain;
            auto rest = SimplicialClipper::Difference(c.Subject, clip, error);
            EXPECT_EQ(error, ClipError::NoError);
            EXPECT_NEAR(SignedArea(rest), a - both, 1e-4);
        }
}

TEST(SimplicialClipper, OutlinesComeBackInTheInputCoordinates) {
    ClipError error;
    auto meet = SimplicialClipper::Intersection(Box(10, 20, 12, 22), Box(11, 21, 13, 23), error);
    ASSERT_EQ(meet.size(), 1u);
    AABB bounds = meet[0].GetBounds();
    EXPECT_NEAR(bounds.LowerBound.X, 11, 1e-5);
    EXPECT_NEAR(bounds.LowerBound.Y, 21, 1e-5);
    EXPECT_NEAR(bounds.UpperBound.X, 12, 1e-5);
    EXPECT_NEAR(bounds.UpperBound.Y, 22, 1e-5);
    EXPECT_EQ(meet[0].Count(), 4);  // collinear points removed
    // A hole cut by a clip inside the subject: two outlines, the hole clockwise.
    auto ring = SimplicialClipper::Difference(Box(0, 0, 4, 4), Box(1, 1, 2, 2), error);
    ASSERT_EQ(ring.size(), 2u);
    // Only the windings are compared, so the test does not fix which of the two outlines comes
    // first.
    EXPECT_NE(ring[0].IsCounterClockwise(), ring[1].IsCounterClockwise());
    // Disjoint: nothing shared, both kept by the union.
    EXPECT_TRUE(SimplicialClipper::Intersection(Box(0, 0, 1, 1), Box(3, 3, 4, 4), error).empty());
    EXPECT_EQ(error, ClipError::NoError);
    EXPECT_EQ(SimplicialClipper::Union(Box(0, 0, 1, 1), Box(3, 3, 4, 4), error).size(), 2u);
}

TEST(SimplicialClipper, EdgesSlicesAndChains) {
    ClipEdge edge(Vector2(0, 0), Vector2(1, 0));
    // Equality is directed: an edge and its reverse differ, though they join the same points.
    EXPECT_FALSE(edge.Equals(-edge));
    // An offset of 1e-4 counts as the same point and one of 1e-3 does not, so the tolerance lies
    // between them.
    EXPECT_TRUE(edge.Equals(ClipEdge(Vector2(1e-4f, 0), Vector2(1, 1e-4f))));
    EXPECT_FALSE(edge.Equals(ClipEdge(Vector2(1e-3f, 0), Vector2(1, 0))));
    // Two crossings on one subject edge go in by distance from its start.
    VertexList subject = Box(0, 0, 4, 1), clip{Vector2(3, -1), Vector2(3, 2), Vector2(1, 2), Vector2(1, -1)};
    VertexList slicedSubject, slicedClip;
    SimplicialClipper::SliceAtIntersections(subject, clip, slicedSubject, slicedClip);
    // The clip meets x = 3 before x = 1, yet the bottom edge, which starts at x = 0, must list 1
    // first. The top edge runs back from x = 4 and so lists 3 first.
    EXPECT_EQ(slicedSubject, (VertexList{Vector2(0, 0), Vector2(1, 0), Vector2(3, 0), Vector2(4, 0), Vector2(4, 1),
                                         Vector2(3, 1), Vector2(1, 1), Vector2(0, 1)}));
    EXPECT_EQ(slicedClip.Count(), 8);
    // Near-duplicate neighbours collapse, the last against the first too.
    VertexList near{Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(1e-4f, 0)};
    // The other box is far away, so no crossing adds to the count: four vertices less the
    // collapsed one leave three.
    SimplicialClipper::SliceAtIntersections(near, Box(10, 10, 11, 11), slicedSubject, slicedClip);
    EXPECT_EQ(slicedSubject.Count(), 3);
    EXPECT_EQ(SimplicialClipper::SimplexSign(Vector2(0, 0), Vector2(1, 1), Vector2(2, 2)), 0.0f);
    // A point on a spoke from the origin counts half, even inside the simplex.
    EXPECT_DOUBLE_EQ(SimplicialClipper::EdgeCharacteristic(Vector2(1, 1), ClipEdge(Vector2(2, 2), Vector2(0, 2)), 1), 0.5);
    // This point is strictly inside the simplex of the origin and the edge, so it gets the whole
    // coefficient passed in, here -1.
    EXPECT_DOUBLE_EQ(SimplicialClipper::EdgeCharacteristic(Vector2(0.5f, 1.5f), ClipEdge(Vector2(2, 2), Vector2(0, 2)), -1), -1);
    std::vector<ClipEdge> open{ClipEdge(Vector2(0, 0), Vector2(1, 0)), ClipEdge(Vector2(1, 0), Vector2(1, 1)),
                               ClipEdge(Vector2(5, 5), Vector2(6, 6))};
    // The list starts with a stale polygon to show that a failed chaining leaves nothing of it
    // behind.
    std::vector<VertexList> polygons{VertexList{Vector2(9, 9)}};
    EXPECT_EQ(SimplicialClipper::ChainToPolygons(open, polygons), ClipError::UnclosedChain);
    EXPECT_TRUE(polygons.empty());
    // An edge and its reverse do close, but into an outline of two vertices. That is reported as
    // degenerate and the polygon is still handed out.
    std::vector<ClipEdge> pair{ClipEdge(Vector2(0, 0), Vector2(1, 0)), ClipEdge(Vector2(1, 0), Vector2(0, 0))};
    EXPECT_EQ(SimplicialClipper::ChainToPolygons(pair, polygons), ClipError::DegenerateOutput);
    EXPECT_EQ(polygons.size(), 1u);
}

TEST(SimplicialClipper, BadPolygonsAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ClipError error;
    // Too few vertices and a NaN coordinate are refused as an empty list is, and the bad polygon
    // is tried both as subject and as clip.
    VertexList square = Box(0, 0, 1, 1), two{Vector2(0, 0), Vector2(1, 1)},
               notANumber{Vector2(0, 0), Vector2(nan, 0), Vector2(0, 1)};
    EXPECT_THROW(SimplicialClipper::Union(square, two, error), Corbel::Framework::ArgumentException);
    EXPECT_THROW(SimplicialClipper::Difference(notANumber, square, error), Corbel::Framework::ArgumentException);
    EXPECT_THROW(SimplicialClipper::Intersection(square, VertexList{}, error), Corbel::Framework::ArgumentException);
}
