/*
 * Puts five ways of cutting an outline into convex pieces behind one function signature and runs
 * each on the same table of outlines, judging the pieces by Box2D's limits and by total area. Bad
 * input goes through the same list, so a new decomposer gets these checks by being added there.
 * Separate tests then look into the Seidel triangulator's segments, trapezoids and mountains, and
 * at holes in the Delaunay partition.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "framework/core/Exceptions.h"
#include "physics/common/ShapeOutlines.h"
#include "physics/common/decomposition/DelaunayPartition.h"
#include "physics/common/decomposition/EarClippingPartition.h"
#include "physics/common/decomposition/SeidelPartition.h"
#include "physics/common/decomposition/SnipTriangulator.h"
#include "tests/physics/decomposition/OutlineTable.h"

using namespace GirderPhysics::Common;
using namespace GirderPhysics::Common::Decomposition;
using Corbel::Framework::Vector2;

namespace {

// One row of the table: a name for failure messages, the call to make, and the share of the
// outline's area by which the pieces may miss it.
struct Decomposer {
    const char* Name;
    std::function<std::vector<VertexList>(const VertexList&)> Run;
    // Seidel's trapezoids along a sheared vertical edge are bands of shear x height: under Box2D's weld
    // distance they cannot be polygons and are left out.
    float AreaTolerance = 1e-3f;
};

// The Seidel rows fix the shear at 0.001 and the seed at 7, so a failure repeats. Rows that give
// no tolerance keep the default of 1e-3.
std::vector<Decomposer> Decomposers() {
    return {
        {"ear clipping", [](const VertexList& v) { return std::vector<VertexList>(EarClippingPartition::ConvexPartition(v)); }},
        {"ear snipping", [](const VertexList& v) { return SnipTriangulator::Triangulate(v); }},
        {"Seidel triangles", [](const VertexList& v) { return SeidelPartition::ConvexPartition(v, 0.001f, 7); }},
        {"Seidel trapezoids", [](const VertexList& v) { return SeidelPartition::TrapezoidPartition(v, 0.001f, 7); },
         1e-2f},
        {"constrained Delaunay", [](const VertexList& v) { return DelaunayPartition::ConvexPartition(v); }},
    };
}

}  // namespace

TEST(DecomposerTable, EveryDecomposerCoversEveryOutlineWithPiecesBox2DTakes) {
    // Five decomposers on nine outlines in both windings make 90 runs.
    for (const Decomposer& d : Decomposers())
        for (const auto& [name, outline] : GeometryTests::OutlineTable()) {
            SCOPED_TRACE(std::string(d.Name) + " on " + name);
            GeometryTests::ExpectBox2DCover(outline, d.Run(outline), d.AreaTolerance);
        }
}

TEST(DecomposerTable, DegenerateInputsGiveNothingAndBadPointsAClearError) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Three kinds of input without a usable area: too few points, points on one line, and corners
    // only 0.001 apart, too close together to form a polygon.
    const VertexList empty, two{Vector2(0, 0), Vector2(1, 0)}, flat{Vector2(0, 0), Vector2(1, 0), Vector2(2, 0)},
        welded{Vector2(0, 0), Vector2(0.001f, 0), Vector2(0, 0.001f)};
    const VertexList notANumber{Vector2(0, 0), Vector2(1, nan), Vector2(0, 1)},
        infinite{Vector2(0, 0), Vector2(inf, 0), Vector2(0, 1)};
    for (const Decomposer& d : Decomposers()) {
        SCOPED_TRACE(d.Name);
        // NaN and infinity are checked before ear clipping is skipped below, so it too must refuse
        // them.
        EXPECT_THROW(d.Run(notANumber), Corbel::Framework::ArgumentException);
        EXPECT_THROW(d.Run(infinite), Corbel::Framework::ArgumentException);
        // Ear clipping gives fewer than 3 points back as one piece, the edge a compound polygon makes of it.
        if (std::string(d.Name) == "ear clipping") continue;
        for (const VertexList* v : {&empty, &two, &flat, &welded}) EXPECT_TRUE(d.Run(*v).empty()) << v->ToString();
    }
    VertexList bowTie{Vector2(0, 0), Vector2(1, 1), Vector2(1, 0), Vector2(0, 1)};
    EXPECT_THROW(SeidelPartition::ConvexPartition(bowTie, 0.001f, 1), Corbel::Framework::ArgumentException);
    EXPECT_THROW(DelaunayPartition::ConvexPartition(bowTie), Corbel::Framework::ArgumentException);
    // The shear is checked as well as the points: a NaN there is refused even for a good triangle.
    EXPECT_THROW(SeidelPartition::ConvexPartition(VertexList{Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)}, nan, 1),
                 Corbel::Framework::ArgumentException);
}

TEST(Seidel, ATriangleIsOneMountainOfOneTriangle) {
    SeidelTriangulator t({Vector2(0, 0), Vector2(2, 0), Vector2(1, 1)}, 0.001f, 3);
    EXPECT_EQ(t.Segments.size(), 3u);
    ASSERT_EQ(t.Mountains.size(), 1u);
    // A mountain of n points yields n - 2 triangles, here 3 - 2 = 1.
    EXPECT_EQ(t.Mountains[0].MountainPoints.size(), 3u);
    EXPECT_EQ(t.Triangles.size(), 1u);
}

TEST(Seidel, ASquareIsThreeBandsBetweenItsShearedCorners) {
    VertexList square{Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)};
    SeidelTriangulator t(square, 0.001f, 5);
    // Shearing adds 0.001 times Y to X, so the top corners move to 0.001 and 1.001 while the
    // bottom ones stay at 0 and 1. The bands therefore start at 0, 0.001 and 1.
    ASSERT_EQ(t.Trapezoids.size(), 3u);
    std::vector<float> lefts;
    for (const Trapezoid* band : t.Trapezoids) lefts.push_back(band->LeftPoint->X);
    // The order of the trapezoids is not part of what is tested, so the left ends are sorted
    // before comparing.
    std::sort(lefts.begin(), lefts.end());
    EXPECT_EQ(lefts, (std::vector<float>{0.0f, 0.001f, 1.0f}));
    // The result is in the square's own coordinates: the middle band is the square less two slivers.
    double area = 0;
    for (const VertexList& piece : SeidelPartition::TrapezoidPartition(square, 0.001f, 5)) {
        area += piece.GetArea();
        for (Vector2 p : piece) EXPECT_EQ(square.PointInPolygon(p) >= 0, true) << p.ToString();
    }
    // Each sliver is a triangle of 0.001 x 1 / 2 = 0.0005; without both of them the area is 0.999,
    // within the tolerance.
    EXPECT_NEAR(area, 1.0, 2e-3);
}

TEST(Seidel, ASeedFixesTheOrderAndEverySeedCoversTheSameArea) {
    const VertexList comb = GeometryTests::Comb(5);
    auto first = SeidelPartition::ConvexPartition(comb, 0.001f, 11);
    // Equality covers the order of the pieces and of their vertices, not just the area.
    EXPECT_EQ(first, SeidelPartition::ConvexPartition(comb, 0.001f, 11));
    for (uint64_t seed : {1u, 2u, 3u, 99u}) {
        SCOPED_TRACE(seed);
        GeometryTests::ExpectBox2DCover(comb, SeidelPartition::ConvexPartition(comb, 0.001f, seed), 1e-4f);
    }
    // A vertical segment has no finite slope and gets 0 instead. The points are made here with
    // new, so the test deletes them itself.
    SeidelSegment vertical(new Point(0, 0), new Point(0, 1));
    EXPECT_EQ(vertical.Slope, 0.0f);
    delete vertical.P;
    delete vertical.Q;
    // A segment whose sheared ends share x is left out.
    SeidelTriangulator t({Vector2(0, 0), Vector2(2, 0), Vector2(-0.002f, 2)}, 0.001f, 1);
    // Sheared, the third corner moves to -0.002 + 0.001 x 2 = 0, the same X as the first, so the
    // edge between them drops out and two of three remain.
    EXPECT_EQ(t.Segments.size(), 2u);
}

TEST(Delaunay, ASquareWithAHoleIsARingOfEightTriangles) {
    DetectedOutline square(ShapeOutlines::CreateRectangle(2, 2));
    EXPECT_EQ(DelaunayPartition::ConvexPartition(square).size(), 2u);  // no hole list
    square.Holes = std::vector<VertexList>{ShapeOutlines::CreateRectangle(1, 1)};
    auto ring = DelaunayPartition::ConvexPartition(square);
    // Eight corners and one hole give 8 + 2 - 2 = 8 triangles.
    EXPECT_EQ(ring.size(), 8u);
    double area = 0;
    for (const VertexList& t : ring) {
        area += t.GetArea();
        EXPECT_TRUE(t.IsCounterClockwise());
        // Total area alone could hide a triangle inside the hole that is balanced by a gap
        // elsewhere, so each centroid must lie outside it.
        EXPECT_EQ((*square.Holes)[0].PointInPolygon(t.GetCentroid()), -1);
    }
    // CreateRectangle takes half sizes: the outline is 4 x 4 and the hole 2 x 2.
    EXPECT_NEAR(area, 16.0 - 4.0, 1e-5);
    EXPECT_TRUE(DelaunayPartition::ConvexPartition(std::vector<DetectedOutline>{}).empty());
    // Each outline in the list is cut on its own, so two equal rings give 2 x 8 pieces.
    EXPECT_EQ(DelaunayPartition::ConvexPartition(std::vector<DetectedOutline>{square, square}).size(), 16u);
    // A hole reaching out of the outline crosses it.
    DetectedOutline crossed(ShapeOutlines::CreateRectangle(2, 2));
    // The hole's half width of 3 passes the outline's 2, while its half height of 1 stays within,
    // so its long sides cut through the outline's left and right sides.
    crossed.Holes = std::vector<VertexList>{ShapeOutlines::CreateRectangle(3, 1)};
    EXPECT_THROW(DelaunayPartition::ConvexPartition(crossed), Corbel::Framework::ArgumentException);
}
