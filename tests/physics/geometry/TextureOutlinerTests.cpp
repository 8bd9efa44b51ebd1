#include <gtest/gtest.h>

#include <functional>

#include "framework/core/Exceptions.h"
#include "physics/common/TextureOutliner.h"
#include "physics/common/decomposition/DelaunayPartition.h"

using namespace GirderPhysics::Common;
using Corbel::Framework::Vector2;

namespace {

constexpr uint32_t Solid = 0xFF336699u, Clear = 0x00FFFFFFu;

std::vector<uint32_t> Image(int w, int h, const std::function<bool(int, int)>& solid) {
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[size_t(x + y * w)] = solid(x, y) ? Solid : Clear;
    return pixels;
}

bool InBox(int x, int y, int x0, int y0, int x1, int y1) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }

// A square ring: solid 2..17, a hole 7..12.
std::vector<uint32_t> Ring() {
    return Image(20, 20, [](int x, int y) { return InBox(x, y, 2, 2, 17, 17) && !InBox(x, y, 7, 7, 12, 12); });
}

void ExpectNear(const VertexList& outline, float x0, float y0, float x1, float y1) {
    AABB b = outline.GetBounds();
    EXPECT_NEAR(b.LowerBound.X, x0, 1.01f);
    EXPECT_NEAR(b.LowerBound.Y, y0, 1.01f);
    EXPECT_NEAR(b.UpperBound.X, x1, 1.01f);
    EXPECT_NEAR(b.UpperBound.Y, y1, 1.01f);
}

}  // namespace

TEST(TextureOutliner, SettingsAndPixelTests) {
    TextureOutliner outliner(std::vector<uint32_t>(16, 0), 4);
    outliner.SetHullTolerance(10);
    EXPECT_EQ(outliner.HullTolerance(), 4);
    outliner.SetHullTolerance(0.5f);
    EXPECT_FLOAT_EQ(outliner.HullTolerance(), 0.9f);
    EXPECT_EQ(outliner.AlphaTolerance(), 20);
    EXPECT_THROW(outliner.SetTextureData(std::vector<uint32_t>(4), 1), Corbel::Framework::ArgumentOutOfRangeException);
    EXPECT_THROW(outliner.SetTextureData(std::vector<uint32_t>(3), 3), Corbel::Framework::ArgumentOutOfRangeException);
    EXPECT_THROW(outliner.SetTextureData(std::vector<uint32_t>(10), 4), Corbel::Framework::ArgumentException);
    std::vector<uint32_t> pixels(16, 0);
    pixels[0] = 20u << 24;
    pixels[1] = 19u << 24 | 0xFFFFFF;
    outliner.SetTextureData(pixels, 4);
    EXPECT_TRUE(outliner.IsSolid(0, 0));
    EXPECT_FALSE(outliner.IsSolid(1, 0));
    EXPECT_FALSE(outliner.IsSolid(-1, 0));
    EXPECT_FALSE(outliner.IsSolid(16));
    EXPECT_EQ(TextureOutliner::GetFirstNeighbourIndex(Vector2(0, 0), Vector2(1, 0)), 0);
    EXPECT_EQ(TextureOutliner::GetFirstNeighbourIndex(Vector2(0, 0), Vector2(0, 1)), 2);
    EXPECT_EQ(TextureOutliner::GetFirstNeighbourIndex(Vector2(1, 1), Vector2(0, 0)), 5);
    std::vector<uint32_t> one(30, 0);
    one[3 + 2 * 6] = Solid;
    outliner.SetTextureData(one, 6);
    Vector2 entrance;
    ASSERT_TRUE(outliner.SearchHullEntrance(entrance));
    EXPECT_EQ(entrance, Vector2(3, 2));
    EXPECT_THROW(TextureOutliner::DetectVertices(std::vector<uint32_t>(30, Clear), 6),
                 Corbel::Framework::InvalidOperationException);
}

TEST(TextureOutliner, ARingHasItsOutlineAndItsHole) {
    TextureOutliner outliner(Ring(), 20);
    outliner.HoleDetection = true;
    outliner.DetectionMode = OutlineDetectionMode::SeparateHoles;
    auto outlines = outliner.DetectVertices();
    ASSERT_EQ(outlines.size(), 1u);
    const DetectedOutline& ring = outlines[0];
    ExpectNear(ring, 2, 2, 17, 17);
    ASSERT_TRUE(ring.Holes.has_value());
    ASSERT_EQ(ring.Holes->size(), 1u);
    // The hole's walk goes over the solid pixels around it.
    ExpectNear((*ring.Holes)[0], 6, 6, 13, 13);
    EXPECT_NEAR(ring.GetArea(), 15 * 15, 15);
    EXPECT_NE(ring.IsCounterClockwise(), (*ring.Holes)[0].IsCounterClockwise());

    // Spliced, the hole goes into the outline, closed, between two copies of the split point.
    TextureOutliner spliced(Ring(), 20);
    spliced.HoleDetection = true;
    auto joined = spliced.DetectVertices();
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_FALSE(joined[0].Holes.has_value());
    EXPECT_EQ(joined[0].Count(), ring.Count() + int((*ring.Holes)[0].size()) + 3);
    // The traced ring with its hole is what the constrained-Delaunay entry takes.
    double area = 0;
    for (const VertexList& t : GirderPhysics::Common::Decomposition::DelaunayPartition::ConvexPartition(outlines))
        area += t.GetArea();
    EXPECT_NEAR(area, ring.GetArea() - (*ring.Holes)[0].GetArea(), 1e-3);
    // Without hole detection the outline alone.
    EXPECT_EQ(TextureOutliner::DetectVertices(Ring(), 20).Count(), ring.Count());
}

TEST(TextureOutliner, ConcaveRegionsAreWalkedAlongTheirBoundary) {
    // A U: the walk follows the notch down and up again.
    auto u = Image(20, 20, [](int x, int y) { return InBox(x, y, 2, 2, 17, 17) && !InBox(x, y, 7, 0, 12, 12); });
    DetectedOutline outline = TextureOutliner::DetectVertices(u, 20);
    ExpectNear(outline, 2, 2, 17, 17);
    EXPECT_NEAR(outline.GetArea(), 15 * 15 - 6 * 11, 20);
    EXPECT_TRUE(outline.IsSimple());
}

TEST(TextureOutliner, MultipartFindsSeparateRegionsButNothingInsideAnOutline) {
    auto two = Image(30, 12, [](int x, int y) { return InBox(x, y, 1, 1, 10, 10) || InBox(x, y, 15, 3, 26, 9); });
    EXPECT_EQ(TextureOutliner::DetectVertices(two, 30, 1.5f, 20, false, false).size(), 1u);
    auto both = TextureOutliner::DetectVertices(two, 30, 1.5f, 20, true, false);
    ASSERT_EQ(both.size(), 2u);
    ExpectNear(both[1], 15, 3, 26, 9);
    // An island in the ring's hole lies inside the ring's outline.
    auto island = Ring();
    for (int y = 9; y <= 10; ++y)
        for (int x = 9; x <= 10; ++x) island[size_t(x + y * 20)] = Solid;
    EXPECT_EQ(TextureOutliner::DetectVertices(island, 20, 1.5f, 20, true, false).size(), 1u);
}

TEST(TextureOutliner, RowCrossingsAndTransforms) {
    VertexList peak{Vector2(0, 0), Vector2(2, 4), Vector2(4, 0)};
    EXPECT_EQ(TextureOutliner::CrossingsAtRow(peak, 4).size() % 2, 0u);
    EXPECT_LE(TextureOutliner::CrossingsAtRow(peak, 4).size(), 1u + 1u);
    EXPECT_EQ(TextureOutliner::CrossingsAtRow(peak, 2), (std::vector<float>{1, 3}));
    TextureOutliner outliner(Ring(), 20);
    outliner.HoleDetection = true;
    outliner.DetectionMode = OutlineDetectionMode::SeparateHoles;
    auto plain = outliner.DetectVertices();
    outliner.SetTransform(Corbel::Framework::Matrix::CreateTranslation(100, 50, 0));
    auto moved = outliner.DetectVertices();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0][0], plain[0][0] + Vector2(100, 50));
    EXPECT_EQ((*moved[0].Holes)[0][0], (*plain[0].Holes)[0][0] + Vector2(100, 50));
}

TEST(TextureOutliner, AWalkThatCannotCloseStillEnds) {
    // Two pixels side by side: the walk goes back and forth and never stands out from a straight run.
    std::vector<uint32_t> line(16, Clear);
    line[5] = line[6] = Solid;
    TextureOutliner outliner(line, 4);
    EXPECT_LT(outliner.TraceOutline(Vector2(0, 0), Vector2(0, 0)).Count(), 3);
    EXPECT_THROW(outliner.DetectVertices(), Corbel::Framework::InvalidOperationException);
}
