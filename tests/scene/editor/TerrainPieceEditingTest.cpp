/*
 * Builds small rectangular terrain pieces, edits them and checks the resulting points against
 * values worked out from the box corners. Edits show up in Outline, ControlPoints and Centre, so
 * several tests look at more than one of them. The handle test is a sequence: SelectNearest sets
 * the selection that the move, insert and remove calls then work on, so its steps can't be
 * reordered. The icon test reads the outline scaled into a cell and covers outlines without height
 * or width.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/core/Exceptions.h"
#include "scene/Editor/EditorGrid.h"
#include "scene/TerrainSystem/TerrainPiece.h"

namespace {

using Corbel::Framework::Rectangle;
using Corbel::Framework::Vector2;
using Quenby::TerrainSystem::TerrainPiece;
using VertexList = GirderPhysics::Common::VertexList;

// The tests index into this order: 0 is the origin, 1 is (w, 0), 2 is (w, h) and 3 is (0, h).
VertexList Box(float w, float h) {
    VertexList v;
    for (Vector2 p : {Vector2(0, 0), Vector2(w, 0), Vector2(w, h), Vector2(0, h)}) v.Add(p);
    return v;
}

// On a count mismatch the ASSERT leaves just this helper, before the loop can index past the
// shorter list; the calling test carries on.
void ExpectNear(const VertexList& a, const VertexList& b, float tolerance = 1e-3f) {
    ASSERT_EQ(a.Count(), b.Count());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].X, b[i].X, tolerance) << i;
        EXPECT_NEAR(a[i].Y, b[i].Y, tolerance) << i;
    }
}

TEST(TerrainPieceEditingTest, ScalingStopsAtItsBoundsAndScalesOffsetsFromTheCentre) {
    TerrainPiece piece(nullptr, Box(200, 100));
    const VertexList before = piece.Outline;
    piece.ScaleBy(-0.05f, 0.0f);
    for (size_t i = 0; i < before.size(); ++i) {
        // Scale goes from 1 to 0.95, so the corner at x = 0, which was 100 left of the centre,
        // ends 95 left of it.
        EXPECT_NEAR(piece.Outline[i].X - piece.Centre.X, (before[i].X - 100.0f) * 0.95f, 1e-3f);
        EXPECT_NEAR(piece.Outline[i].Y, before[i].Y, 1e-3f);
        EXPECT_EQ(piece.ControlPoints[i], piece.Outline[i]);
    }

    struct Case {
        Vector2 scale;
        Vector2 expected;
    };
    // The first case starts at the bound of 10; the second would reach 9.8 + 0.5 = 10.3 and is
    // clamped to 10.
    for (const Case& c : {Case{{10.0f, 10.0f}, {10.0f, 10.0f}}, Case{{9.8f, 10.0f}, {10.0f, 10.0f}}}) {
        TerrainPiece big(nullptr, Box(200, 100));
        big.Scale = c.scale;
        big.UpdateShape();
        const VertexList kept = big.Outline;
        big.ScaleBy(0.5f, 0.0f);
        EXPECT_EQ(big.Scale.X, c.expected.X);
        EXPECT_EQ(big.Scale.Y, c.expected.Y);
        ExpectNear(big.Outline, kept);  // both at a bound: the outline keeps its old size
    }
}

TEST(TerrainPieceEditingTest, TurningByPiReflectsThroughTheCentreAndMirroringTwiceGivesTheOutlineBack) {
    TerrainPiece piece(nullptr, Box(200, 100));
    const VertexList before = piece.Outline;
    const Vector2 c = piece.Centre;
    piece.RotateBy(3.14159265f);
    for (size_t i = 0; i < before.size(); ++i) {
        // A half turn sends p to 2c - p: the corner (0, 0) about (100, 50) lands on (200, 100).
        EXPECT_NEAR(piece.Outline[i].X, 2 * c.X - before[i].X, 1e-3f);
        EXPECT_NEAR(piece.Outline[i].Y, 2 * c.Y - before[i].Y, 1e-3f);
    }
    TerrainPiece mirrored(nullptr, Box(200, 100));
    // Pulling one corner out makes the shape lopsided. Its X span is then 0 to 300, so mirroring
    // about the middle, 150, takes 300 to 0; the earlier centre at 100 would give -100.
    mirrored.ControlPoints[1] = mirrored.Outline[1] = Vector2(300, 0);
    const VertexList start = mirrored.Outline;
    mirrored.MirrorHorizontal();
    EXPECT_EQ(mirrored.Outline[1], Vector2(0, 0));
    EXPECT_EQ(mirrored.ControlPoints[1], Vector2(0, 0));
    mirrored.MirrorHorizontal();
    ExpectNear(mirrored.Outline, start);
    mirrored.MirrorVertical();
    mirrored.MirrorVertical();
    ExpectNear(mirrored.Outline, start);
}

TEST(TerrainPieceEditingTest, HandlesAreSelectedMovedInsertedAndRemoved) {
    TerrainPiece piece(nullptr, Box(200, 100));
    // The centre (100, 50) and the corner (0, 0) are equally near (50, 25): the control point wins.
    EXPECT_EQ(piece.SelectNearest(Vector2(50, 25)), Vector2(0, 0));
    EXPECT_EQ(piece.SelectedIndex, 0);
    EXPECT_EQ(piece.SelectNearest(Vector2(99, 49)), piece.Centre);
    EXPECT_EQ(piece.SelectedIndex, -1);
    EXPECT_THROW(piece.InsertSelectedPoint(), Corbel::Framework::ArgumentOutOfRangeException);

    piece.SelectNearest(Vector2(201, 0));
    // The argument is an offset, not a target: (200, 0) + (50, -10) gives (250, -10).
    piece.MoveSelected(Vector2(50, -10));
    EXPECT_EQ(piece.ControlPoints[1], Vector2(250, -10));
    piece.InsertSelectedPoint();
    ASSERT_EQ(piece.ControlPoints.Count(), 5);
    EXPECT_EQ(piece.ControlPoints[1], Vector2(250, -10));
    EXPECT_EQ(piece.ControlPoints[2], Vector2(250, -10));

    // Removing takes the first point equal to the selection and moves the cursor to the nearest handle.
    Quenby::Editor::EditorGrid grid;
    // The duplicate left by the insert survives the removal and is about 14 away from this cursor,
    // which makes it the nearest handle.
    grid.SetCursorPosition(Vector2(240, 0));
    piece.RemoveSelectedPoint(grid);
    ASSERT_EQ(piece.ControlPoints.Count(), 4);
    EXPECT_EQ(grid.GetCursorPosition(), Vector2(250, -10));
}

TEST(TerrainPieceEditingTest, SnappingMovesTheWholePieceSoItsNextPointSitsOnTheGrid) {
    TerrainPiece piece(nullptr, Box(200, 100));
    piece.Translate(Vector2(13, 7));
    const Vector2 p = piece.SnapNextPointToGrid();
    // After the translation point 1 is at (213, 7). Snapping it to (200, 0) shifts the piece by
    // (-13, -7), which also brings point 0 from (13, 7) back to the origin.
    EXPECT_EQ(p, Vector2(200, 0));
    EXPECT_EQ(piece.ControlPoints[0], Vector2(0, 0));
    TerrainPiece empty(nullptr, 0, 1.0f, 1.0f);
    EXPECT_THROW(empty.SnapNextPointToGrid(), Corbel::Framework::InvalidOperationException);
}

TEST(TerrainPieceEditingTest, TheIconFitsTheTighterAxisAndSurvivesAFlatOutline) {
    TerrainPiece piece(nullptr, Box(200, 50));
    // The width allows 100 / 200 = 0.5 and the height 40 / 50 = 0.8; the smaller one is used, as
    // 0.8 would make the icon 160 wide.
    const VertexList icon = piece.IconPoints(Rectangle(0, 0, 100, 40));
    // Scale 0.5, centred on the cell's centre (50, 20).
    EXPECT_EQ(icon[0], Vector2(0, 7.5f));
    EXPECT_EQ(icon[2], Vector2(100, 32.5f));

    // No height means a division by zero if the vertical scale is taken naively, hence the check
    // for finite values.
    TerrainPiece flat(nullptr, 0, 1.0f, 1.0f);
    flat.Outline.Add(Vector2(0, 10));
    flat.Outline.Add(Vector2(100, 10));
    for (const Vector2& p : flat.IconPoints(Rectangle(0, 0, 100, 40))) {
        EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
        EXPECT_EQ(p.Y, 20.0f);
    }
    TerrainPiece dot(nullptr, 0, 1.0f, 1.0f);
    dot.Outline.Add(Vector2(5, 5));
    EXPECT_EQ(dot.IconPoints(Rectangle(0, 0, 100, 40))[0], Vector2(50, 20));
}

}  // namespace
