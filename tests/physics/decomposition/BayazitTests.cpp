/*
 * Runs the Bayazit convex partition over the shared outlines and a few special shapes.
 * ConvexPartition takes its outline by reference and may reverse it in place, so what a test
 * compares afterwards can be the changed list. Results are judged by vertex counts, shared points
 * and total area, since the exact cuts are mostly left open. Input without area gives an empty
 * result, while NaN or crossing outlines throw.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "framework/core/Exceptions.h"
#include "physics/common/ShapeOutlines.h"
#include "physics/common/decomposition/BayazitPartition.h"
#include "tests/physics/decomposition/OutlineTable.h"

using namespace GirderPhysics::Common;
using GirderPhysics::Common::Decomposition::BayazitPartition;
using Corbel::Framework::Vector2;

TEST(Bayazit, EveryTableOutlineBecomesPiecesBox2DTakes) {
    for (const auto& [name, outline] : GeometryTests::OutlineTable()) {
        SCOPED_TRACE(name);
        // The partition needs a list it can change, and the table's entry is const; the copy also
        // leaves the original for the area check.
        VertexList input = outline;
        GeometryTests::ExpectBox2DCover(outline, BayazitPartition::ConvexPartition(input), 1e-3f);
    }
}

TEST(Bayazit, ConvexInputsStayWholeOrAreHalved) {
    VertexList clockwise{Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)};
    auto pieces = BayazitPartition::ConvexPartition(clockwise);
    EXPECT_GT(clockwise.GetSignedArea(), 0.0f);  // reversed in place
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], clockwise);

    VertexList twelve = ShapeOutlines::CreateCircle(1, 12);
    // Twelve vertices are over the limit of 8 for one piece. Both halves keep the two ends of the
    // cut, so 12 + 2 = 14 is split as 7 and 7.
    auto halves = BayazitPartition::ConvexPartition(twelve);
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(halves[0].Count(), 7);
    EXPECT_EQ(halves[1].Count(), 7);
}

TEST(Bayazit, CutsAnLAlongOneDiagonal) {
    VertexList l{Vector2(0, 0), Vector2(3, 0), Vector2(3, 1), Vector2(1, 1), Vector2(1, 3), Vector2(0, 3)};
    auto pieces = BayazitPartition::ConvexPartition(l);
    ASSERT_EQ(pieces.size(), 2u);
    int shared = 0;
    // The only reflex corner is (1, 1), so one cut is enough, and the two pieces have just the
    // ends of that cut in common.
    for (Vector2 p : pieces[0]) shared += pieces[1].Contains(p) ? 1 : 0;
    EXPECT_EQ(shared, 2);
}

TEST(Bayazit, AReflexVertexFacingABareEdgeCutsToTheMiddle) {
    // The notch's tip sees only the far edge: the cut ends at a new point on it.
    VertexList notch{Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(2.2f, 4), Vector2(2, 1), Vector2(1.8f, 4),
                     Vector2(0, 4)};
    auto pieces = BayazitPartition::ConvexPartition(notch);
    // The tolerance is relative: the area is 16 - 0.6 = 15.4, so the pieces may be off by about
    // 0.0015.
    GeometryTests::ExpectBox2DCover(notch, pieces, 1e-4f);
    bool newPoint = false;
    for (const VertexList& piece : pieces)
        for (Vector2 p : piece) newPoint = newPoint || !notch.Contains(p);
    EXPECT_TRUE(newPoint);
}

TEST(Bayazit, DegenerateInputsGiveNothingOrAClearError) {
    float nan = std::numeric_limits<float>::quiet_NaN();
    VertexList empty, two{Vector2(0, 0), Vector2(1, 0)}, flat{Vector2(0, 0), Vector2(1, 0), Vector2(2, 0)};
    EXPECT_TRUE(BayazitPartition::ConvexPartition(empty).empty());
    EXPECT_TRUE(BayazitPartition::ConvexPartition(two).empty());
    EXPECT_TRUE(BayazitPartition::ConvexPartition(flat).empty());
    VertexList notANumber{Vector2(0, 0), Vector2(1, nan), Vector2(0, 1)};
    EXPECT_THROW(BayazitPartition::ConvexPartition(notANumber), Corbel::Framework::ArgumentException);
    VertexList bowTie{Vector2(0, 0), Vector2(1, 1), Vector2(1, 0), Vector2(0, 1)};
    EXPECT_THROW(BayazitPartition::ConvexPartition(bowTie), Corbel::Framework::ArgumentException);
}

// An outline whose cuts went deeper than the call stack holds (a fuzz input, kept as a seed: its first byte
// counts the outline's points, each two 16-bit coordinates in 1/64 m): it is cut into pieces or refused with
// the framework's error, never a stack overflow.
TEST(Bayazit, AnOutlineThatCutsDeepDoesNotOverflowTheStack) {
    std::ifstream file(std::string(ZELL_SOURCE_DIR) + "/tests/fuzz/seeds/polygon_geometry/bayazit_deep_cuts",
                       std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(file)), {});
    ASSERT_FALSE(data.empty());
    // The count byte goes through uint8_t because a plain char may be negative. The result is
    // capped at the bytes that follow it, so a short file is not read past its end.
    const size_t end = std::min(data.size() - 1, size_t(uint8_t(data[0])) * 4);
    VertexList outline;
    // Point bytes sit at 1 to end, so with end = 12 the loop reads at 1, 5 and 9. A trailing
    // partial point is dropped.
    for (size_t i = 1; i + 4 <= end + 1 && outline.size() < 48; i += 4) {
        int16_t x, y;
        std::memcpy(&x, data.data() + i, 2);
        std::memcpy(&y, data.data() + i + 2, 2);
        outline.Add(Vector2(float(x) / 64, float(y) / 64));
    }
    ASSERT_GE(outline.Count(), 3);
    // Pieces and the framework's exception both pass; a stack overflow cannot be caught here and
    // would end the whole test run.
    try {
        for (const VertexList& piece : BayazitPartition::ConvexPartition(outline)) EXPECT_GE(piece.Count(), 3);
    } catch (const Corbel::Framework::Exception&) {
    }
}
