/*
 * Tests the marching squares tracer from its parts up to whole outlines. The linked list that
 * holds a traced polygon's points comes first, then the interpolation, the case table and single
 * cells. After that Detect turns sample fields, negative where solid, into outlines, either one
 * polygon a cell or combined across cells. The last tests cover domains that do not fit the cells
 * or the grid, and arguments that must be refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/core/Exceptions.h"
#include "physics/common/MarchingSquaresTracer.h"

using namespace GirderPhysics::Common;
using Corbel::Framework::Vector2;

namespace {

// Samples hold the signed distance to the circle in tenths, negative inside. The clamp to 100
// either way keeps the value within int8_t, so distances beyond 10 units all read the same.
SampleGrid CircleField(int size, float cx, float cy, float r) {
    SampleGrid field(size, size);
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y) {
            float d = std::hypot(float(x) - cx, float(y) - cy) - r;
            field(x, y) = int8_t(std::clamp(d * 10.0f, -100.0f, 100.0f));
        }
    return field;
}

// The points come out in list order from the head, so comparing them also checks where a polygon
// starts and which way it runs.
std::vector<Vector2> Points(TracedPolygon& p) {
    std::vector<Vector2> points;
    for (auto* n = p.Points.Begin(); n; n = n->Next()) points.push_back(n->Elem());
    return points;
}

}  // namespace

TEST(FastList, GrowsAtItsHeadAndUnlinksAfterANode) {
    FastList<int> list;
    EXPECT_EQ(list.Erase(nullptr), nullptr);  // empty: nothing happens
    EXPECT_EQ(list.Size(), 0);
    list.Add(1);
    list.Add(2);
    list.Add(3);
    EXPECT_EQ(list.GetListOfElements(), (std::vector<int>{3, 2, 1}));
    // Insert places the value after the given node, so 9 lands between 2 and 1.
    list.Insert(list.Find(2), 9);
    EXPECT_EQ(list.GetListOfElements(), (std::vector<int>{3, 2, 9, 1}));
    EXPECT_TRUE(list.Remove(3));
    EXPECT_EQ(list.Front(), 2);
    EXPECT_FALSE(list.Remove(7));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Find(7), nullptr);
    EXPECT_EQ(list.Erase(list.Begin())->Elem(), 1);  // unlinks 9, returns what followed
    // Pop takes the head, here the 2, and leaves the 1 behind it.
    list.Pop();
    EXPECT_EQ(list.GetListOfElements(), (std::vector<int>{1}));
    list.Clear();
    EXPECT_TRUE(list.Empty());
}

TEST(MarchingSquares, CellCasesAndInterpolation) {
    // Equal values have no zero crossing, and the midpoint is returned where the formula would
    // divide by zero. With -3 and 1 the crossing lies 3/4 of the way along, at 7.5.
    EXPECT_FLOAT_EQ(MarchingSquaresTracer::Lerp(0, 10, 3, 3), 5);
    EXPECT_FLOAT_EQ(MarchingSquaresTracer::Lerp(0, 10, -1, 1), 5);
    EXPECT_FLOAT_EQ(MarchingSquaresTracer::Lerp(0, 10, -3, 1), 7.5f);
    EXPECT_EQ(MarchingSquaresTracer::CaseTable(0), 0);
    // 0x55 has four bits set, as many as a full cell has points; the saddle's 0xEE has six.
    EXPECT_EQ(MarchingSquaresTracer::CaseTable(15), 0x55);
    EXPECT_EQ(MarchingSquaresTracer::CaseTable(5), 0xFF & ~0x11);  // both saddle corners in one six-point polygon
    struct Case {
        int8_t v00, v10, v11, v01;
        std::vector<Vector2> expected;
    } cases[] = {
        {1, 1, 1, 1, {}},
        {-1, -1, -1, -1, {Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2)}},
        // Only (x0, y1) solid: the crossing on x = x0, the one on y = y1, the corner.
        {1, 1, 1, -1, {Vector2(0, 1), Vector2(1, 2), Vector2(0, 2)}},
    };
    for (const Case& c : cases) {
        SampleGrid corners(2, 2);
        // The four values go round the cell, so v11 comes before v01.
        corners(0, 0) = c.v00, corners(1, 0) = c.v10, corners(1, 1) = c.v11, corners(0, 1) = c.v01;
        TracedPolygon polygon;
        MarchingSquaresTracer::MarchSquare(corners, corners, polygon, 0, 0, 0, 0, 2, 2, 0);
        // Values of 1 and -1 put a crossing halfway along a side of length 2, hence the
        // coordinates of 1 in the expected points.
        EXPECT_EQ(Points(polygon), c.expected);
        // Length is kept beside the list, so it is checked against the number of points
        // separately.
        EXPECT_EQ(polygon.Length, int(c.expected.size()));
    }
}

TEST(MarchingSquares, ACircleFieldGivesOneClosedOutlineWithinACellOfTheCircle) {
    const float r = 14.5f, cell = 2;
    // 41 samples match a domain from 0 to 40. The circle reaches from 5.5 to 34.5, so its outline
    // closes without touching the border.
    SampleGrid field = CircleField(41, 20, 20, r);
    AABB domain{Vector2(0, 0), Vector2(40, 40)};
    auto outlines = MarchingSquaresTracer::Detect(domain, cell, cell, field, 2, true);
    ASSERT_EQ(outlines.size(), 1u);
    const VertexList& outline = outlines[0];
    EXPECT_GT(outline.Count(), 20);
    for (Vector2 p : outline) EXPECT_NEAR(std::hypot(p.X - 20, p.Y - 20), r, cell) << p.ToString();
    EXPECT_TRUE(outline.IsSimple());
    // The allowance is the circumference times 0.5, a band half a unit wide along the circle:
    // about 46 on an area of about 660.
    EXPECT_NEAR(outline.GetArea(), 3.14159265 * r * r, 3.14159265 * 2 * r * 0.5);

    // Without combining every solid cell is a polygon of its own.
    auto cells = MarchingSquaresTracer::Detect(domain, cell, cell, field, 2, false);
    // An area of about 660 in cells of 2 x 2 makes some 165 polygons, well above the bound.
    EXPECT_GT(cells.size(), 100u);
    double area = 0;
    for (const VertexList& c : cells) area += c.GetArea();
    // Combining removes the sides that cells share but no area, so both ways must add up to the
    // same.
    EXPECT_NEAR(area, outline.GetArea(), 1e-2);
}

TEST(MarchingSquares, CellsEndAtTheDomainAndNothingIsReadOutside) {
    // The field is solid throughout, so each cell gives a polygon and counting polygons counts
    // cells.
    SampleGrid field(5, 5, -1);
    // 4 wide in cells of 1.5: two full cells and a narrower last one ending at x = 4.
    auto cells = MarchingSquaresTracer::Detect(AABB{Vector2(0, 0), Vector2(4, 3)}, 1.5f, 1.5f, field, 3, false);
    ASSERT_EQ(cells.size(), 3u * 2u);
    float right = 0;
    for (const VertexList& c : cells) right = std::max(right, c.GetBounds().UpperBound.X);
    // Exact equality holds only if the last cell ends at the domain's own bound, not at 3 x 1.5 =
    // 4.5.
    EXPECT_EQ(right, 4);
    // A domain far bigger than the grid reads its edge samples only.
    auto wide = MarchingSquaresTracer::Detect(AABB{Vector2(-50, -50), Vector2(50, 50)}, 10, 10, field, 4, true);
    // The edge samples are solid too, so the cells beyond the grid are solid and merge into a
    // single outline.
    EXPECT_EQ(wide.size(), 1u);
    // A domain without extent gives nothing, even though the sample there is solid.
    EXPECT_TRUE(MarchingSquaresTracer::Detect(AABB{Vector2(0, 0), Vector2(0, 0)}, 1, 1, field, 0, true).empty());
}

TEST(MarchingSquares, BadCellsDepthsAndDomainsAreRefused) {
    // Field and domain are valid by themselves, so each exception below comes from the one
    // argument that was changed.
    SampleGrid field(4, 4, -1);
    AABB domain{Vector2(0, 0), Vector2(3, 3)};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(MarchingSquaresTracer::Detect(domain, 0, 1, field, 2, true), Corbel::Framework::ArgumentException);
    EXPECT_THROW(MarchingSquaresTracer::Detect(domain, 1, nan, field, 2, true), Corbel::Framework::ArgumentException);
    EXPECT_THROW(MarchingSquaresTracer::Detect(domain, 1, 1, field, -1, true), Corbel::Framework::ArgumentException);
    EXPECT_THROW(MarchingSquaresTracer::Detect(AABB{Vector2(3, 3), Vector2(0, 0)}, 1, 1, field, 2, true),
                 Corbel::Framework::ArgumentException);
    // 1e9 by 1e9 cells of size 1 would be 1e18, so the number of cells has to be refused before
    // any are traced.
    EXPECT_THROW(MarchingSquaresTracer::Detect(AABB{Vector2(0, 0), Vector2(1e9f, 1e9f)}, 1, 1, field, 2, true),
                 Corbel::Framework::ArgumentException);
    // A huge depth still ends.
    EXPECT_FALSE(MarchingSquaresTracer::Detect(domain, 1, 1, CircleField(4, 1.5f, 1.5f, 1), 1 << 30, true).empty());
}
