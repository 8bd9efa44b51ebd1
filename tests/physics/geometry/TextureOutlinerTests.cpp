#include <gtest/gtest.h>

#include <cmath>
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
    // An L: its outline goes on through the row along the step, so the row crosses it twice.
    VertexList step{Vector2(0, 0), Vector2(4, 0), Vector2(4, 2), Vector2(2, 2), Vector2(2, 4), Vector2(0, 4)};
    EXPECT_EQ(TextureOutliner::CrossingsAtRow(step, 2), (std::vector<float>{0, 2}));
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

TEST(TextureOutliner, SpecksTooSmallForAnOutlineArePassedOver) {
    // A 40 by 40 block below specks of 2 by 1 and 2 by 2 pixels, one of them first in scan order.
    auto specks = [](int x, int y) {
        return InBox(x, y, 1, 0, 2, 0) || InBox(x, y, 10, 2, 11, 3) || InBox(x, y, 30, 1, 31, 1) ||
               InBox(x, y, 60, 30, 61, 31);
    };
    auto image = Image(64, 64, [&](int x, int y) { return specks(x, y) || InBox(x, y, 10, 12, 49, 51); });
    TextureOutliner outliner(image, 64);
    // A speck's walk goes back and forth without closing and ends.
    EXPECT_LT(outliner.TraceOutline(Vector2(0, 0), Vector2(0, 0)).Count(), 3);
    for (bool multipart : {false, true}) {
        auto outlines = TextureOutliner::DetectVertices(image, 64, 1.5f, 20, multipart, false);
        ASSERT_EQ(outlines.size(), 1u) << multipart;
        ExpectNear(outlines[0], 10, 12, 49, 51);
    }
    // With several regions, a speck between them is passed over too.
    auto two = Image(64, 64, [&](int x, int y) {
        return specks(x, y) || InBox(x, y, 4, 8, 20, 24) || InBox(x, y, 30, 40, 50, 60);
    });
    auto both = TextureOutliner::DetectVertices(two, 64, 1.5f, 20, true, true);
    ASSERT_EQ(both.size(), 2u);
    ExpectNear(both[0], 4, 8, 20, 24);
    ExpectNear(both[1], 30, 40, 50, 60);
}

TEST(TextureOutliner, HolesSharingRowsAreAllFound) {
    // A 60 by 30 block with two 10 by 10 holes side by side, and a third lower down that shares rows with
    // neither.
    auto image = Image(70, 50, [](int x, int y) {
        return InBox(x, y, 5, 5, 64, 44) && !InBox(x, y, 15, 10, 24, 19) && !InBox(x, y, 40, 10, 49, 19) &&
               !InBox(x, y, 28, 30, 37, 39);
    });
    TextureOutliner separate(image, 70, {}, {}, true);
    separate.DetectionMode = OutlineDetectionMode::SeparateHoles;
    auto outlines = separate.DetectVertices();
    ASSERT_EQ(outlines.size(), 1u);
    ASSERT_TRUE(outlines[0].Holes.has_value());
    ASSERT_EQ(outlines[0].Holes->size(), 3u);
    ExpectNear((*outlines[0].Holes)[0], 14, 9, 25, 20);
    ExpectNear((*outlines[0].Holes)[1], 39, 9, 50, 20);
    ExpectNear((*outlines[0].Holes)[2], 27, 29, 38, 40);
    // Spliced, all three go into the outline.
    auto spliced = TextureOutliner(image, 70, {}, {}, true).DetectVertices();
    ASSERT_EQ(spliced.size(), 1u);
    int holeVertices = 0;
    for (const VertexList& hole : *outlines[0].Holes) holeVertices += hole.Count() + 3;
    EXPECT_EQ(spliced[0].Count(), outlines[0].Count() + holeVertices);
}

TEST(TextureOutliner, ConstructorsAndConfigureSetEveryOption) {
    using Corbel::Framework::Matrix;
    const Matrix moved = Matrix::CreateTranslation(3, 4, 0);
    TextureOutliner plain;
    EXPECT_EQ(plain.AlphaTolerance(), 20);
    EXPECT_FLOAT_EQ(plain.HullTolerance(), 1.5f);
    EXPECT_FALSE(plain.HoleDetection || plain.MultipartDetection || plain.PixelOffsetOptimization);
    EXPECT_EQ(plain.Transform(), Matrix::Identity);
    EXPECT_THROW(plain.DetectVertices(), Corbel::Framework::InvalidOperationException);

    TextureOutliner options(uint8_t(40), 10.0f, true, true, true, moved);
    EXPECT_EQ(options.AlphaTolerance(), 40);
    EXPECT_EQ(options.HullTolerance(), 4);
    EXPECT_TRUE(options.HoleDetection && options.MultipartDetection && options.PixelOffsetOptimization);
    EXPECT_EQ(options.Transform(), moved);
    EXPECT_EQ(options.Width(), 0);

    TextureOutliner withData(Ring(), 20, uint8_t(0x34), 0.5f, false, true);
    EXPECT_EQ(withData.Width(), 20);
    EXPECT_EQ(withData.Height(), 20);
    EXPECT_EQ(withData.AlphaTolerance(), 0x34);
    EXPECT_FLOAT_EQ(withData.HullTolerance(), 0.9f);
    EXPECT_TRUE(withData.MultipartDetection);
    EXPECT_FALSE(withData.HoleDetection);
    // Solid pixels have alpha 0xFF, so the ring is still found.
    EXPECT_EQ(withData.DetectVertices().size(), 1u);

    // Configure puts back the defaults of what it is not given and keeps the image unless given one.
    options.Configure();
    EXPECT_EQ(options.AlphaTolerance(), 20);
    EXPECT_FLOAT_EQ(options.HullTolerance(), 1.5f);
    EXPECT_FALSE(options.HoleDetection || options.MultipartDetection || options.PixelOffsetOptimization);
    EXPECT_EQ(options.Transform(), Matrix::Identity);
    withData.Configure({}, {}, {}, 2.0f);
    EXPECT_EQ(withData.Width(), 20);
    EXPECT_FLOAT_EQ(withData.HullTolerance(), 2.0f);
    withData.Configure(std::vector<uint32_t>(12, Solid), 3, {}, {}, {}, {}, {}, moved);
    EXPECT_EQ(withData.Height(), 4);
    EXPECT_EQ(withData.Transform(), moved);

    // Data and width go together; the pixel-data checks still hold.
    struct Case {
        std::optional<std::vector<uint32_t>> data;
        std::optional<int> width;
        std::string param;
    };
    for (const Case& c : {Case{std::vector<uint32_t>(16), {}, "width"}, Case{{}, 4, "data"},
                          Case{std::vector<uint32_t>(3), 3, "data"}, Case{std::vector<uint32_t>(8), 1, "width"},
                          Case{std::vector<uint32_t>(10), 4, "data"}}) {
        try {
            plain.Configure(c.data, c.width);
            ADD_FAILURE() << "no error for parameter " << c.param;
        } catch (const Corbel::Framework::ArgumentException& e) {
            EXPECT_EQ(e.ParamName, c.param);
        }
    }
    EXPECT_EQ(plain.Width(), 0);
}

namespace {

// A ring with walls 4 pixels wide: solid 2..45, a hole 6..41 with a 4 by 2 bump up into the top wall.
std::vector<uint32_t> BumpedRing() {
    return Image(48, 48, [](int x, int y) {
        return InBox(x, y, 2, 2, 45, 45) && !InBox(x, y, 6, 6, 41, 41) && !InBox(x, y, 10, 4, 13, 5);
    });
}

// A band 62 pixels long and 4 high.
std::vector<uint32_t> Band() { return Image(64, 6, [](int x, int y) { return InBox(x, y, 1, 1, 62, 4); }); }

}  // namespace

TEST(TextureOutliner, AHoleWithABumpIsFoundOnceAndNotTakenForARegion) {
    for (OutlineDetectionMode mode : {OutlineDetectionMode::Spliced, OutlineDetectionMode::SeparateHoles}) {
        TextureOutliner outliner(BumpedRing(), 48, {}, {}, true, true);
        outliner.DetectionMode = mode;
        auto outlines = outliner.DetectVertices();
        ASSERT_EQ(outlines.size(), 1u) << int(mode);
        ExpectNear(outlines[0], 2, 2, 45, 45);
        if (mode == OutlineDetectionMode::SeparateHoles) {
            ASSERT_TRUE(outlines[0].Holes.has_value());
            ASSERT_EQ(outlines[0].Holes->size(), 1u);
            ExpectNear((*outlines[0].Holes)[0], 5, 3, 42, 42);
        }
    }
}

TEST(TextureOutliner, ALongThinBandIsOneOutline) {
    auto outlines = TextureOutliner::DetectVertices(Band(), 64, 1.5f, 20, true, true);
    ASSERT_EQ(outlines.size(), 1u);
    ExpectNear(outlines[0], 1, 1, 62, 4);
    EXPECT_NEAR(outlines[0].GetArea(), 61 * 3, 20);
}

TEST(TextureOutliner, EveryBoundaryPixelIsWithinTheHullToleranceOfTheOutline) {
    struct Case {
        const char* name;
        std::vector<uint32_t> image;
        int width;
        float tolerance;
    };
    const Case cases[] = {
        {"band", Band(), 64, 1.5f},
        {"band, least tolerance", Band(), 64, 0.9f},
        {"bumped ring", BumpedRing(), 48, 1.5f},
        {"bumped ring, most tolerance", BumpedRing(), 48, 4},
        {"ring", Ring(), 20, 1.5f},
        {"disc", Image(40, 40, [](int x, int y) { return (x - 20) * (x - 20) + (y - 19) * (y - 19) <= 15 * 15; }), 40,
         1.5f},
        {"staircase", Image(40, 24, [](int x, int y) { return y >= 2 && y <= 21 && x >= 1 && x <= 3 + y + y / 3; }), 40,
         1.5f},
    };
    for (const Case& c : cases) {
        TextureOutliner outliner(c.image, c.width, {}, c.tolerance, true, true);
        outliner.DetectionMode = OutlineDetectionMode::SeparateHoles;
        auto outlines = outliner.DetectVertices();
        EXPECT_EQ(outlines.size(), 1u) << c.name;
        const int height = int(c.image.size()) / c.width;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < c.width; ++x) {
                if (!outliner.IsSolid(x, y)) continue;
                if (outliner.IsSolid(x - 1, y) && outliner.IsSolid(x + 1, y) && outliner.IsSolid(x, y - 1) &&
                    outliner.IsSolid(x, y + 1))
                    continue;
                EXPECT_FALSE(outliner.HullDistanceAcceptable(outlines[0], Vector2(float(x), float(y)), false))
                    << c.name << ": (" << x << ", " << y << ") is farther than the tolerance from the outline";
            }
    }
}

TEST(TextureOutliner, AWalkFromTheLeftEdgeClosesRoundItsEntrance) {
    // Outside the image the entrance's left is no neighbour to start from, and its first clear neighbour in
    // clockwise order is diagonal; the walk still goes round the whole region.
    const char* rows[] = {"#...", "####", "#.##", "##.."};
    auto image = Image(4, 4, [&](int x, int y) { return rows[y][x] == '#'; });
    TextureOutliner outliner(image, 4);
    VertexList outline = outliner.TraceOutline(Vector2(0, 1), Vector2(-1, 1));
    ASSERT_GE(outline.Count(), 3);
    EXPECT_EQ(outline[0], Vector2(0, 1));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if (outliner.IsSolid(x, y)) {
                EXPECT_FALSE(outliner.HullDistanceAcceptable(outline, Vector2(float(x), float(y)), false))
                    << "(" << x << ", " << y << ")";
            }
}

TEST(TextureOutliner, DetectionWorkGrowsOnlyWithThePixels) {
    // Images of many regions or many holes, each at two sizes: n by n dots of 3 by 3 pixels 3 apart; a solid
    // square with n by n holes of 3 by 3 pixels 3 apart; pixels solid one in two at random. With multipart
    // and hole detection on, every dot is an outline and every hole a hole, and the work counted a pixel is
    // about the same at either size.
    struct Case {
        const char* name;
        int margin;  // the side is 6 n + margin
        std::function<bool(int x, int y, int side)> solid;
        bool dotsAreOutlines, holesAreHoles;
    };
    const Case cases[] = {
        {"dots", 1, [](int x, int y, int) { return x % 6 >= 1 && x % 6 <= 3 && y % 6 >= 1 && y % 6 <= 3; }, true, false},
        {"holes", 5,
         [](int x, int y, int side) {
             return InBox(x, y, 1, 1, side - 2, side - 2) && !(InBox(x, y, 4, 4, side - 5, side - 5) && (x - 4) % 6 < 3 && (y - 4) % 6 < 3);
         },
         false, true},
        {"noise", 0, [](int x, int y, int) { return ((uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u) * 2654435761u) >> 31; }, false, false},
    };
    for (const Case& c : cases)
        for (OutlineDetectionMode mode : {OutlineDetectionMode::Spliced, OutlineDetectionMode::SeparateHoles}) {
            double perPixel[2];
            for (int k = 0; k < 2; ++k) {
                const int n = k == 0 ? 5 : 20, side = 6 * n + c.margin;
                TextureOutliner outliner(Image(side, side, [&](int x, int y) { return c.solid(x, y, side); }), side, {},
                                         {}, true, true);
                outliner.DetectionMode = mode;
                auto outlines = outliner.DetectVertices();
                perPixel[k] = double(outliner.Work()) / (double(side) * side);
                if (c.dotsAreOutlines) { EXPECT_EQ(outlines.size(), size_t(n * n)) << c.name << " " << n; }
                if (c.holesAreHoles && mode == OutlineDetectionMode::SeparateHoles) {
                    ASSERT_EQ(outlines.size(), 1u);
                    ASSERT_TRUE(outlines[0].Holes.has_value());
                    EXPECT_EQ(outlines[0].Holes->size(), size_t(n * n)) << c.name << " " << n;
                }
            }
            EXPECT_LT(perPixel[1], 1.5 * perPixel[0])
                << c.name << ", mode " << int(mode) << ": " << perPixel[0] << " then " << perPixel[1] << " a pixel";
        }
}

TEST(TextureOutliner, ConcentricRingsAreAllTracedAtEverySize) {
    // Rings 3 pixels wide, 3 apart, round the image's centre and inside its edge. At some sizes the outermost
    // ring reaches the image's top row; its hole was left unsearched, so every ring inside lay within it.
    // At 255 and 1,023 pixels the outermost ring is thinner than the tolerance: every pixel of its wall lies
    // within the tolerance of its outline, yet its hole must be entered.
    for (int side : {255, 256, 257, 384, 511, 512, 1023, 1024}) {
        const double centre = side / 2.0;
        auto image = Image(side, side, [&](int x, int y) {
            const double d = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
            return d < centre && int(d / 3) % 2 == 0;
        });
        size_t rings = 0;
        int outermost = 0;  // the outermost ring's band
        for (int band = 0; 3 * band < centre; band += 2, ++rings) outermost = band;
        for (OutlineDetectionMode mode : {OutlineDetectionMode::Spliced, OutlineDetectionMode::SeparateHoles}) {
            SCOPED_TRACE(::testing::Message() << side << " pixels, mode " << int(mode));
            TextureOutliner outliner(image, side, {}, {}, true, true);
            outliner.DetectionMode = mode;
            auto outlines = outliner.DetectVertices();
            ASSERT_EQ(outlines.size(), rings);
            if (mode == OutlineDetectionMode::Spliced) continue;
            size_t holes = 0;
            for (const DetectedOutline& outline : outlines) {
                ASSERT_LE(outline.Holes ? outline.Holes->size() : 0, 1u);
                holes += outline.Holes ? outline.Holes->size() : 0;
            }
            EXPECT_EQ(holes, rings - 1);
            // The outermost ring, found first: each of its boundary pixels lies by its outline or its hole.
            const DetectedOutline& outer = outlines[0];
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const double d = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
                    if (!outliner.IsSolid(x, y) || d < 3 * outermost) continue;
                    if (outliner.IsSolid(x - 1, y) && outliner.IsSolid(x + 1, y) && outliner.IsSolid(x, y - 1) &&
                        outliner.IsSolid(x, y + 1))
                        continue;
                    ASSERT_FALSE(outliner.HullDistanceAcceptable(outer, Vector2(float(x), float(y)), false))
                        << "(" << x << ", " << y << ") is farther than the tolerance from the outer ring";
                }
        }
    }
}
