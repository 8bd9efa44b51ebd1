#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "framework/core/Exceptions.h"
#include "physics/Settings.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/PhysicsMath.h"
#include "physics/common/ShapeOutlines.h"
#include "physics/common/decomposition/EarClippingPartition.h"
#include "physics/common/decomposition/SnipTriangulator.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Common;
using GirderPhysics::Common::Decomposition::EarClippingPartition;
using Corbel::Framework::Vector2;

namespace {

// A strip of ground: a bumpy top with flat runs, a narrow spike and closely spaced points, over a flat base.
VertexList Terrain(int seed) {
    VertexList v;
    v.Add(Vector2(0, -4));
    v.Add(Vector2(40, -4));
    unsigned state = unsigned(seed) * 2654435761u + 1;
    auto noise = [&] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    for (int i = 80; i >= 0; --i) {
        float x = i * 0.5f;
        float y = 2 + 1.5f * std::sin(x * 0.7f) + noise() * 0.6f;
        if (i % 20 < 4) y = 1.0f;  // flat, collinear runs
        if (i == 37) {
            v.Add(Vector2(x + 0.02f, y));
            v.Add(Vector2(x + 0.01f, y + 3));  // a narrow spike
            v.Add(Vector2(x, y));
            continue;
        }
        v.Add(Vector2(x, y));
        if (i == 55) v.Add(Vector2(x - 0.01f, y + 0.004f));  // nearly coincident neighbour
    }
    return v;
}

// Each piece started at its smallest vertex, so that pieces compare whatever vertex they start at.
std::vector<VertexList> Canonical(const std::vector<VertexList>& pieces) {
    std::vector<VertexList> result;
    for (const VertexList& p : pieces) {
        auto smallest = std::min_element(p.begin(), p.end(), [](Vector2 a, Vector2 b) {
            return a.X < b.X || (a.X == b.X && a.Y < b.Y);
        });
        VertexList q(p.begin(), p.end());
        std::rotate(q.begin(), q.begin() + (smallest - p.begin()), q.end());
        result.push_back(q);
    }
    return result;
}

void ExpectConvexCover(const VertexList& outline, const Decomposition::ConvexPieces& pieces) {
    EXPECT_FALSE(pieces.Incomplete);
    float area = 0;
    for (const VertexList& piece : pieces) {
        EXPECT_GE(piece.Count(), 3);
        EXPECT_LE(piece.Count(), Settings::MaxPolygonVertices);
        EXPECT_TRUE(piece.IsConvex()) << piece.ToString();
        EXPECT_GT(piece.GetSignedArea(), 0.0f);
        area += piece.GetArea();
    }
    EXPECT_NEAR(area, outline.GetArea(), outline.GetArea() * 1e-4f);
}

TEST(EarClipping, TerrainOutlinesBecomeConvexPiecesCoveringTheArea) {
    for (int seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        VertexList terrain = Terrain(seed);
        ExpectConvexCover(terrain, EarClippingPartition::ConvexPartition(terrain));
        VertexList reversed = terrain;
        reversed.Reverse();
        ExpectConvexCover(reversed, EarClippingPartition::ConvexPartition(reversed));
    }
}

TEST(EarClipping, LargeConvexAndStarOutlinesRespectTheVertexLimit) {
    VertexList circle = ShapeOutlines::CreateCircle(3, 24);
    ExpectConvexCover(circle, EarClippingPartition::ConvexPartition(circle));
    VertexList star;
    for (int i = 0; i < 20; ++i) {
        float r = i % 2 ? 1.0f : 3.0f;
        float a = float(i) * 6.2831855f / 20;
        star.Add(Vector2(r * std::cos(a), r * std::sin(a)));
    }
    ExpectConvexCover(star, EarClippingPartition::ConvexPartition(star));
}

TEST(EarClipping, SmallCases) {
    VertexList pair{Vector2(0, 0), Vector2(1, 0)};
    auto single = EarClippingPartition::ConvexPartition(pair);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0], pair);

    VertexList clockwiseTriangle{Vector2(0, 0), Vector2(0, 1), Vector2(1, 0)};
    auto triangle = EarClippingPartition::ConvexPartition(clockwiseTriangle);
    ASSERT_EQ(triangle.size(), 1u);
    EXPECT_EQ(triangle[0].Count(), 3);
    EXPECT_TRUE(triangle[0].IsCounterClockwise());

    for (bool reverse : {false, true}) {
        VertexList quad{Vector2(0, 0), Vector2(2, 0), Vector2(2, 1), Vector2(0, 1.5f)};
        if (reverse) quad.Reverse();
        auto pieces = EarClippingPartition::ConvexPartition(quad);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0].Count(), 4);
        EXPECT_TRUE(pieces[0].IsCounterClockwise());
    }
}

TEST(EarClipping, StraightCornerDisappears) {
    VertexList square{Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2)};
    auto pieces = EarClippingPartition::ConvexPartition(square);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].Count(), 4);
    EXPECT_FALSE(pieces[0].Contains(Vector2(1, 0)));
}

TEST(EarClipping, RepeatedClosingPointAndPinchPoints) {
    VertexList l{Vector2(0, 0), Vector2(3, 0), Vector2(3, 1), Vector2(1, 1), Vector2(1, 3), Vector2(0, 3)};
    VertexList closed = l;
    closed.Add(l[0]);
    EXPECT_EQ(Canonical(EarClippingPartition::ConvexPartition(closed)), Canonical(EarClippingPartition::ConvexPartition(l)));

    // Two squares touching at one corner.
    VertexList eight{Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(2, 1),
                     Vector2(2, 2), Vector2(1, 2), Vector2(1, 1), Vector2(0, 1)};
    VertexList a, b;
    EXPECT_TRUE(EarClippingPartition::SplitAtPinchPoint(eight, a, b));
    EXPECT_EQ(a.Count(), 4);
    EXPECT_EQ(b.Count(), 4);
    ExpectConvexCover(eight, EarClippingPartition::ConvexPartition(eight));

    EXPECT_EQ(EarClippingPartition::ConvexPartition(l, 1, 0).size(), 1u);
}

TEST(EarClipping, StuckClippingKeepsItsTrianglesAndSaysSo) {
    // An outline that crosses itself: clipping runs out of ears part way.
    VertexList crossing{Vector2(5, 0), Vector2(0, 2), Vector2(5, 1), Vector2(1, 3),
                        Vector2(6, 1), Vector2(5, 3), Vector2(3, 4)};
    ::testing::internal::CaptureStderr();
    auto pieces = EarClippingPartition::ConvexPartition(crossing);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(pieces.Incomplete);
    EXPECT_FALSE(pieces.empty());
    EXPECT_NE(log.find("7 vertices"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
}

// Pieces that cover exactly the outline: their areas add up to its area and each lies inside it.
void ExpectPiecesInside(const VertexList& outline, const Decomposition::ConvexPieces& pieces) {
    ExpectConvexCover(outline, pieces);
    for (const VertexList& piece : pieces) {
        Vector2 centre = piece.GetCentroid();
        EXPECT_EQ(outline.PointInPolygon(centre), 1) << piece.ToString();
    }
}

TEST(EarClipping, AVertexOnAnEarsSideBlocksTheEar) {
    // A T whose reflex corners lie on the line of the bar's underside; the top has two straight vertices.
    // Clipping an ear through a reflex corner gave pieces of area 7 reaching below the bar.
    VertexList t{Vector2(1, 0), Vector2(2, 0), Vector2(2, 2), Vector2(3, 2), Vector2(3, 3),
                 Vector2(2, 3), Vector2(1, 3), Vector2(0, 3), Vector2(0, 2), Vector2(1, 2)};
    ASSERT_EQ(t.GetArea(), 5.0f);
    for (int start = 0; start < t.Count(); ++start) {
        SCOPED_TRACE(start);
        VertexList turned = t;
        std::rotate(turned.begin(), turned.begin() + start, turned.end());
        ExpectPiecesInside(turned, EarClippingPartition::ConvexPartition(turned));
        turned.Reverse();
        ExpectPiecesInside(turned, EarClippingPartition::ConvexPartition(turned));
    }
}

// An orthogonal skyline over a flat base: columns of width 1 and whole heights. Where a whole x along the base
// or a top is no corner, straight says whether it gets a vertex, so that straight vertices and reflex corners
// share lines.
VertexList Skyline(const std::vector<int>& heights, const std::function<bool()>& straight) {
    VertexList v;
    int n = int(heights.size());
    for (int x = 0; x <= n; ++x)
        if (x == 0 || x == n || straight()) v.Add(Vector2(float(x), 0));
    for (int i = n; i-- > 0;) {
        Vector2 right(float(i + 1), float(heights[size_t(i)]));
        if (v.back() != right) v.Add(right);
        if (i == 0 || heights[size_t(i - 1)] != heights[size_t(i)] || straight())
            v.Add(Vector2(float(i), float(heights[size_t(i)])));
    }
    return v;
}

TEST(EarClipping, SkylinePiecesCoverExactlyTheOutline) {
    unsigned state = 1;
    auto next = [&](unsigned range) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 16) % range);
    };
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<int> heights(size_t(2 + next(9)));
        for (int& h : heights) h = 1 + next(4);
        int straightness = next(3);  // none, all, or a random half of the straight vertices
        VertexList skyline = Skyline(heights, [&] { return straightness == 1 || (straightness == 2 && next(2)); });
        std::rotate(skyline.begin(), skyline.begin() + next(unsigned(skyline.Count())), skyline.end());
        if (next(2)) skyline.Reverse();
        SCOPED_TRACE(skyline.ToString());
        ExpectPiecesInside(skyline, EarClippingPartition::ConvexPartition(skyline));
    }
}

// A long strip of ground: a wavy top of 4,998 points the spacing apart over a flat base, reaching
// 4,997 spacings out from the origin.
VertexList LongStrip(float spacing) {
    const int top = 4998;
    VertexList v{Vector2(0, 0), Vector2(float(top - 1) * spacing, 0)};
    for (int k = top - 1; k >= 0; --k) {
        float x = float(k) * spacing;
        v.Add(Vector2(x, 100 + 40 * std::sin(x * 0.013f) + 15 * std::sin(x * 0.071f)));
    }
    return v;
}

// Worked out in double, so that the sums over thousands of pieces keep their digits.
double Area(const std::vector<Vector2>& v) {
    double twice = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        Vector2 a = v[i], b = v[(i + 1) % v.size()];
        twice += double(a.X) * b.Y - double(a.Y) * b.X;
    }
    return std::fabs(twice) / 2;
}

TEST(EarClipping, LongStripsFarFromTheOriginArePartitionedWhole) {
    // Ears over the strip grow long and thin, far out: rounded side tests let ears take in vertices (the
    // triangles overlapped, more area than the strip) and then found none (clipping stuck, the rest lost).
    for (float spacing : {5.0f, 10.0f, 20.0f}) {
        SCOPED_TRACE(spacing);
        VertexList strip = LongStrip(spacing);
        auto pieces = EarClippingPartition::ConvexPartition(strip);
        EXPECT_FALSE(pieces.Incomplete);
        double covered = 0;
        for (const VertexList& piece : pieces) {
            for (int i = 0; i < piece.Count(); ++i)
                ASSERT_GT(PhysicsMath::Orientation(piece.PreviousVertex(i), piece[size_t(i)], piece.NextVertex(i)), 0)
                    << piece.ToString();
            covered += Area(piece);
        }
        EXPECT_NEAR(covered, Area(strip), Area(strip) * 1e-7);
    }
}

TEST(EarClipping, EarTriangleContainsOnlyInteriorPoints) {
    Decomposition::EarTriangle t(0, 0, 0, 2, 2, 0);
    EXPECT_GT((t.X[1] - t.X[0]) * (t.Y[2] - t.Y[0]) - (t.X[2] - t.X[0]) * (t.Y[1] - t.Y[0]), 0.0f);
    EXPECT_TRUE(t.Contains(0.5f, 0.5f));
    EXPECT_FALSE(t.Contains(1, 1));
    EXPECT_FALSE(t.Contains(0, 0));
    EXPECT_EQ(EarClippingPartition::WrapIndex(-1, 5), 4);
}

TEST(SnipTriangulator, TrianglesCoverTheOutlineOrNothingOnACrossing) {
    using Decomposition::SnipTriangulator;
    VertexList terrain = Terrain(3);
    auto triangles = SnipTriangulator::Triangulate(terrain);
    EXPECT_EQ(triangles.size(), size_t(terrain.Count() - 2));
    float area = 0;
    for (const VertexList& t : triangles) {
        EXPECT_GT(t.GetSignedArea(), 0.0f);
        area += t.GetArea();
    }
    EXPECT_NEAR(area, terrain.GetArea(), terrain.GetArea() * 1e-4f);
    VertexList bowTie{Vector2(0, 0), Vector2(2, 2), Vector2(2, 0), Vector2(0, 2)};
    EXPECT_TRUE(SnipTriangulator::Triangulate(bowTie).empty());
    // A point on an edge blocks the ear here, unlike in ear clipping.
    EXPECT_TRUE(SnipTriangulator::PointInTriangle(Vector2(0, 0), Vector2(2, 0), Vector2(0, 2), Vector2(1, 0)));
    EXPECT_FALSE(Decomposition::EarTriangle(0, 0, 2, 0, 0, 2).Contains(1, 0));
}

TEST(PolygonShape, RefusesWhatTheEngineWouldReject) {
    using Collision::Shapes::PolygonShape;
    const VertexList refused[] = {
        {Vector2(0, 0), Vector2(1, 0)},
        {Vector2(0, 0), Vector2(1, 1), Vector2(2, 2)},
        {Vector2(0, 0), Vector2(0.001f, 0), Vector2(0, 0.001f)},
        {Vector2(0, 0), Vector2(1, 0), Vector2(1, 0.001f), Vector2(0.999f, 0.0005f)},
        ShapeOutlines::CreateCircle(1, 9),
        {Vector2(0, 0), Vector2(NAN, 0), Vector2(0, 1)},
    };
    for (const VertexList& v : refused) EXPECT_THROW(PolygonShape(v, 1), Corbel::Framework::ArgumentException) << v.ToString();
    PolygonShape box(ShapeOutlines::CreateRectangle(1, 0.5f), 1);
    EXPECT_EQ(Canonical({box.Vertices()}), Canonical({ShapeOutlines::CreateRectangle(1, 0.5f)}));

    using Collision::Shapes::LoopShape;
    EXPECT_THROW(LoopShape(VertexList{Vector2(0, 0), Vector2(1, 0)}), Corbel::Framework::ArgumentException);
    EXPECT_THROW(LoopShape(VertexList{Vector2(0, 0), Vector2(1, 0), Vector2(1, 0.001f)}),
                 Corbel::Framework::ArgumentException);
    LoopShape loop(ShapeOutlines::CreateRectangle(1, 1));
    LoopShape copy(loop);
    EXPECT_EQ(copy.VertexCount(), 4);
}

}  // namespace
