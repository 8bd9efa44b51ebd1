#include <gtest/gtest.h>

#include <limits>

#include "framework/core/Exceptions.h"
#include "physics/common/PolygonSimplifier.h"

using namespace GirderPhysics::Common;
using Corbel::Framework::Vector2;

TEST(PolygonSimplifier, RemoveShortEdgesDropsVerticesNearTheirSuccessor) {
    VertexList square{Vector2(0, 0), Vector2(0.5f, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2)};
    // (0.5, 0) is 1.5 from its successor; (0, 0) is 0.5 from (0.5, 0): 0.25 is at most the threshold.
    EXPECT_EQ(PolygonSimplifier::RemoveShortEdges(square, 0.25f),
              (VertexList{Vector2(0.5f, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2)}));
    // The last vertex is measured to the first.
    VertexList closing{Vector2(0, 0), Vector2(3, 0), Vector2(3, 3), Vector2(0.1f, 0)};
    EXPECT_EQ(PolygonSimplifier::RemoveShortEdges(closing, 0.5f).Count(), 3);
    VertexList tiny{Vector2(0, 0), Vector2(0.1f, 0), Vector2(0, 0.1f)};
    EXPECT_TRUE(PolygonSimplifier::RemoveShortEdges(tiny, 1).empty());
    VertexList two{Vector2(0, 0), Vector2(0, 0)};
    EXPECT_EQ(PolygonSimplifier::RemoveShortEdges(two, 1), two);
}

TEST(PolygonSimplifier, NegativeOrNaNTolerancesAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    VertexList zigzag{Vector2(0, 0), Vector2(1, 1), Vector2(2, 0), Vector2(3, 1)};
    for (float bad : {-1.0f, nan}) {
        EXPECT_THROW(PolygonSimplifier::SimplifyDouglasPeucker(zigzag, bad), Corbel::Framework::ArgumentException);
        EXPECT_THROW(PolygonSimplifier::RemoveShortEdges(zigzag, bad), Corbel::Framework::ArgumentException);
    }
    // Tolerance 0 keeps every vertex off the chord and drops those on it.
    VertexList run{Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(3, 1)};
    EXPECT_EQ(PolygonSimplifier::SimplifyDouglasPeucker(run, 0), (VertexList{Vector2(0, 0), Vector2(2, 0), Vector2(3, 1)}));
    // On equal distances the split is at the lower index.
    VertexList twin{Vector2(0, 0), Vector2(1, 1), Vector2(2, 1), Vector2(3, 0)};
    EXPECT_EQ(PolygonSimplifier::SimplifyDouglasPeucker(twin, 0.5f), (VertexList{Vector2(0, 0), Vector2(1, 1), Vector2(3, 0)}));
}
