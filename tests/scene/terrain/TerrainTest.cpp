/*
 * Follows terrain from text record to physics body and back. A piece takes control points, smooths
 * them into an outline and cuts that into polygons; each polygon it keeps has one type and one
 * body in the shared world. A layer owns pieces, adds, removes, merges and saves them, and is
 * filled through a level manager when a terrain file is read. Bodies join and leave the world's
 * list when it steps or processes changes, so body counts are taken after one of these calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/Physics/BodyTag.h"
#include "framework/core/Exceptions.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/dynamics/Body.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "scene/LayerSystem/LayerManager.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "tests/scene/layers/SceneTestSupport.h"

using Corbel::Framework::Vector2;
using GirderPhysics::Common::VertexList;
using GirderPhysics::Dynamics::Body;
using GirderPhysics::Dynamics::BodyType;
using GirderPhysics::Dynamics::PhysicsWorld;
using Quenby::LayerSystem::LayerManager;
using Quenby::Physics::BodyTag;
using Quenby::TerrainSystem::TerrainLayer;
using Quenby::TerrainSystem::TerrainPiece;

namespace {

class TerrainTest : public ::testing::Test {
protected:
    // Gravity is positive in Y, so Y grows downwards and a larger Y is lower.
    PhysicsWorld world{Vector2(0.0f, 23.0f)};

    // The cast throws if the user data holds anything but a shared pointer to a tag, which fails
    // the calling test.
    static std::shared_ptr<BodyTag> TagOf(const Body* body) { return std::any_cast<std::shared_ptr<BodyTag>>(body->UserData); }
    // Corners run from (x, y) along X first. The same helper serves display units for pieces and
    // raw units for the physics polygon check.
    static VertexList Square(float x, float y, float size) {
        return VertexList{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    }
};

}  // namespace

TEST_F(TerrainTest, RecordsReadRoundAndWriteBack) {
    // The fields are smoothing steps, scale, control points, then a type for each polygon. Scale
    // keeps three decimals. Points go to whole units with ties to even, so 10.5 becomes 10 and
    // 11.5 becomes 12.
    TerrainPiece piece(&world, "0 (1.23456,2) (10.5,0) (11.5,100) (-20,50) types 1 4");
    EXPECT_EQ(piece.ControlPoints, (VertexList{{10.0f, 0.0f}, {12.0f, 100.0f}, {-20.0f, 50.0f}}));
    EXPECT_EQ(piece.Scale, Vector2(1.235f, 2.0f));
    ASSERT_EQ(piece.Polygons.size(), 1u);
    EXPECT_EQ(piece.PolygonTypes, (std::vector<int32_t>{1}));  // the surplus type is dropped
    EXPECT_EQ(piece.ToString(), "0 (1.235,2) (10,0) (12,100) (-20,50) types 1");

    // Rounding happens on reading, so a written record reads back to exactly the same values and
    // saving repeatedly does not drift.
    TerrainPiece again(&world, piece.ToString());
    EXPECT_EQ(again.ControlPoints, piece.ControlPoints);
    EXPECT_EQ(again.Scale, piece.Scale);
    EXPECT_EQ(again.PolygonTypes, piece.PolygonTypes);

    // A negative step count is raised to 0, where the outline is just the control points. Without
    // a types part, each polygon gets type 0.
    TerrainPiece untyped(&world, "-3 (1,1) (0,0) (100,0) (100,100) (0,100)");
    EXPECT_EQ(untyped.SmoothingSteps, 0);
    EXPECT_EQ(untyped.Outline, untyped.ControlPoints);
    EXPECT_TRUE(std::all_of(untyped.PolygonTypes.begin(), untyped.PolygonTypes.end(), [](int32_t t) { return t == 0; }));
}

TEST_F(TerrainTest, SmoothingIsClampedToAHundredOutlinePoints) {
    // Each control point is followed by as many extra points as there are steps, so three corners
    // give 3 * (32 + 1) = 99 points, and 33 steps would give 102. The second control point is
    // therefore at index 33.
    TerrainPiece piece(&world, "40 (1,1) (0,0) (300,0) (150,200)");
    EXPECT_EQ(piece.SmoothingSteps, 32);
    EXPECT_EQ(piece.Outline.Count(), 99);
    EXPECT_EQ(piece.Outline[33], piece.ControlPoints[1]);
    // The clamped count is what gets written, not the 40 that was read.
    EXPECT_EQ(piece.ToString().substr(0, 3), "32 ");
}

TEST_F(TerrainTest, BadRecordsAreRefused) {
    // In order: no scale or points, two points where three are needed, no points at all, and then
    // a word in place of the step count, a coordinate and a type.
    const char* bad[] = {"0", "0 (1,1) (0,0) (10,0) types 0", "0 (1,1) types", "x (1,1) (0,0) (10,0) (0,10)",
                         "0 (1,1) (0,0) (10,zero) (0,10)", "0 (1,1) (0,0) (10,0) (0,10) types two"};
    for (const char* record : bad)
        EXPECT_THROW(TerrainPiece(&world, record), Corbel::Framework::FormatException) << record;
    EXPECT_TRUE(world.BodyList().empty());
    // The list is checked again after a step, so that a body queued by a refused record would show
    // up as well.
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(world.BodyList().empty());
}

TEST_F(TerrainTest, BodiesCarryTheirTypesMaterialAndTag) {
    TerrainPiece piece(&world, "0 (1,1) (0,0) (100,0) (100,100) (0,100) types 4");
    ASSERT_EQ(piece.BodyCount(), 1);
    Body* body = piece.Bodies[0];
    EXPECT_EQ(body->GetBodyType(), BodyType::Static);
    EXPECT_FLOAT_EQ(body->Friction(), 1.0f);
    EXPECT_FLOAT_EQ(body->Restitution(), 0.1f);
    EXPECT_EQ(TagOf(body)->Tag, "terrain");
    EXPECT_EQ(TagOf(body)->Code, -3);
    EXPECT_EQ(TagOf(body)->Value, 4.0f);
    // The corners average to 50 display units in X, which is 0.5 metres, so 100 display units make
    // a metre.
    EXPECT_NEAR(body->Position().X, 0.5f, 1e-6f);  // the vertex mean, in metres

    piece.ApplyMaterial(1, body);
    EXPECT_FLOAT_EQ(body->Friction(), 0.05f);
    EXPECT_FLOAT_EQ(body->Restitution(), 0.2f);
    // Type 0 brings the friction back to 1 but sets no tag code, so the -3 left by type 4 is still
    // there. Type 3 below does set its own.
    piece.ApplyMaterial(0, body);
    EXPECT_FLOAT_EQ(body->Friction(), 1.0f);
    EXPECT_EQ(TagOf(body)->Code, -3);  // the plain types leave the tag alone
    piece.ApplyMaterial(3, body);
    EXPECT_FLOAT_EQ(body->Friction(), 0.0f);
    EXPECT_EQ(TagOf(body)->Code, -2);
    EXPECT_EQ(piece.GetPolygonType(body), 3);

    // A body that belongs to another piece has no polygon here to give a type to, so it is refused
    // rather than ignored.
    TerrainPiece other(&world, Square(500, 0, 10));
    EXPECT_THROW(piece.ApplyMaterial(0, other.Bodies[0]), Corbel::Framework::ArgumentOutOfRangeException);
}

TEST_F(TerrainTest, ALevelLoadsItsTerrainAndADroppedBallComesToRestOnIt) {
    LayerManager manager(nullptr);
    auto layer = std::make_shared<TerrainLayer>(&world);
    manager.AddLayer(layer);
    // No content cache is needed, since terrain is built from its records alone.
    manager.LoadLevel(nullptr, SceneTest::LevelDir("basic"));
    ASSERT_EQ(layer->Pieces().size(), 3u);
    EXPECT_FALSE(layer->IsModified());
    // One expected type and friction for each piece, in file order. A piece may be cut into
    // several bodies, so each of them is compared.
    const int expectedTypes[] = {0, 1, 4};
    const float friction[] = {1.0f, 0.05f, 1.0f};
    for (size_t i = 0; i < 3; ++i) {
        const TerrainPiece& piece = *layer->Pieces()[i];
        ASSERT_GE(piece.BodyCount(), 1);
        for (Body* body : piece.Bodies) {
            EXPECT_EQ(piece.GetPolygonType(body), expectedTypes[i]);
            EXPECT_FLOAT_EQ(body->Friction(), friction[i]);
        }
    }
    EXPECT_EQ(TagOf(layer->Pieces()[2]->Bodies[0])->Code, -3);

    Body* ball = world.CreateBody();
    ball->SetBodyType(BodyType::Dynamic);
    ball->SetPosition(Vector2(5.0f, 2.0f));
    ball->CreateFixture(GirderPhysics::Collision::Shapes::CircleShape(0.25f, 1.0f));
    // Five seconds of simulated time. The fall of 1.75 metres under gravity 23 takes about 0.4
    // seconds, which leaves the rest for bouncing and settling.
    for (int i = 0; i < 300; ++i) world.Step(1.0f / 60.0f);
    EXPECT_NEAR(ball->Position().Y, 4.0f - 0.25f, 0.02f);  // the ground's top is at 400 display units
    EXPECT_NEAR(ball->LinearVelocity().Y, 0.0f, 0.01f);
    // These points are in metres: Y = 5 is below the ground's top at 4, inside the piece, and Y =
    // 1 is in the air above it.
    EXPECT_TRUE(layer->AnyPieceAt(Vector2(5.0f, 5.0f)));
    EXPECT_FALSE(layer->AnyPieceAt(Vector2(5.0f, 1.0f)));
}

TEST_F(TerrainTest, TerrainFileMustExistAndHoldRecords) {
    // A level whose terrain cannot be used must fail to load, unlike a single bad record, which is
    // skipped. The message has to name the terrain file.
    for (const char* level : {"noterrain", "emptyterrain"}) {
        LayerManager manager(nullptr);
        manager.AddLayer(std::make_shared<TerrainLayer>(&world));
        try {
            manager.LoadLevel(nullptr, SceneTest::LevelDir(level));
            ADD_FAILURE() << level << " loaded";
        } catch (const Corbel::Framework::Content::ContentLoadException& e) {
            EXPECT_NE(std::string(e.what()).find(std::string(level) + "/terrain.xml"), std::string::npos) << e.what();
        }
    }
}

TEST_F(TerrainTest, MalformedTerrainRecordsAreSkippedAndTheRestLoads) {
    LayerManager manager(nullptr);
    auto layer = std::make_shared<TerrainLayer>(&world);
    manager.AddLayer(layer);
    testing::internal::CaptureStderr();
    manager.LoadLevel(nullptr, SceneTest::LevelDir("broken"));
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(layer->Pieces().size(), 2u);
    EXPECT_EQ(layer->Pieces()[1]->PolygonTypes[0], 2);
    // Each message gives the file and the line in it, so the broken entry can be found. Bad info
    // and depth elements are reported in the same way as bad records.
    EXPECT_NE(log.find("broken/terrain.xml:5: skipped record"), std::string::npos) << log;
    EXPECT_NE(log.find("broken/terrain.xml:6: skipped record"), std::string::npos) << log;
    EXPECT_NE(log.find("broken/terrain.xml:2: skipped info element"), std::string::npos) << log;
    EXPECT_NE(log.find("broken/terrain.xml:9: skipped depth element"), std::string::npos) << log;
    // Skipping records does not count as a change to the layer, so loading a damaged file leaves
    // its revision at 0.
    EXPECT_EQ(manager.GetRevision(layer.get()), 0);
}

TEST_F(TerrainTest, CopiesNeverShareBodiesAndRemovingTwiceIsHarmless) {
    TerrainLayer layer(&world);
    // The layer takes ownership and hands back a plain pointer, which is good for as long as the
    // piece itself lives.
    TerrainPiece* source = layer.AddPiece(std::make_unique<TerrainPiece>(&world, 0, 1.0f, 1.0f), Square(0, 0, 100), true);
    ASSERT_EQ(source->BodyCount(), 1);
    Body* sourceBody = source->Bodies[0];
    world.Step(1.0f / 60.0f);

    std::unique_ptr<TerrainPiece> copy = source->Clone();
    // A clone copies the shape but has no bodies. It gets its own when it is added to a layer, so
    // removing one piece cannot take away the other's ground.
    EXPECT_EQ(copy->BodyCount(), 0);
    EXPECT_EQ(copy->ControlPoints, source->ControlPoints);
    TerrainPiece* placed = layer.AddPiece(std::move(copy), false);
    ASSERT_EQ(placed->BodyCount(), 1);
    EXPECT_NE(placed->Bodies[0], sourceBody);

    // The flag is cleared first so that the check below can tell that removing with false leaves
    // it alone.
    layer.SetModified(false);
    // Removal gives the piece back to the caller. Holding it here keeps the placed pointer valid
    // for the second removal, which finds nothing in the layer and returns null.
    auto removed = layer.RemovePiece(placed, false);
    ASSERT_NE(removed, nullptr);
    EXPECT_FALSE(layer.IsModified());
    EXPECT_EQ(layer.RemovePiece(placed, true), nullptr);
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(sourceBody->InWorld());
    EXPECT_EQ(layer.Pieces().size(), 1u);
    // The copy's body has left the world and the source's is the one that remains.
    EXPECT_EQ(world.BodyList().size(), 1u);
}

TEST_F(TerrainTest, SaveWritesDepthOneOnly) {
    TerrainLayer layer(&world);
    // No value means the layer has nothing to do with that depth; an empty list means it owns the
    // depth but holds no pieces.
    EXPECT_FALSE(layer.Save(0.5f).has_value());
    EXPECT_TRUE(layer.Save(1.0f)->empty());
    // The depth given on loading is not kept: terrain read as depth 3 is saved at depth 1.
    layer.Load(nullptr, {"0 (1,1) (0,0) (10,0) (0,10) types 0"}, 3.0f);
    EXPECT_EQ(*layer.Save(1.0f), (Quenby::LayerSystem::RecordList{"0 (1,1) (0,0) (10,0) (0,10) types 0"}));
}

TEST_F(TerrainTest, TouchingSquaresMergeAroundTheirSharedEdge) {
    TerrainLayer layer(&world);
    layer.AddPiece(std::make_unique<TerrainPiece>(&world, 0, 1.0f, 1.0f), Square(0, 0, 100), true);
    layer.AddPiece(std::make_unique<TerrainPiece>(&world, 0, 1.0f, 1.0f), Square(100, 0, 100), true);
    // The two points both squares have in common. Merging leaves them out, so four of the eight
    // corners remain to form the joined outline.
    EXPECT_EQ(layer.Pieces()[0]->SharedControlPoints(*layer.Pieces()[1]), (VertexList{{100, 0}, {100, 100}}));
    world.Step(1.0f / 60.0f);
    layer.MergeTouchingPieces();
    ASSERT_EQ(layer.Pieces().size(), 1u);
    // Falling angle about the mean (100, 50): (0, 100), (200, 100), (200, 0), (0, 0).
    EXPECT_EQ(layer.Pieces()[0]->ControlPoints, (VertexList{{0, 100}, {200, 100}, {200, 0}, {0, 0}}));
    world.Step(1.0f / 60.0f);
    // The bodies of both old squares must be gone, leaving just those of the merged piece.
    EXPECT_EQ(static_cast<int>(world.BodyList().size()), layer.Pieces()[0]->BodyCount());
}

TEST_F(TerrainTest, AngleOrderIsStrict) {
    const Vector2 a(1, 0), b(0, 1);
    // A point must not sort before itself: std::sort needs a strict order, and a comparison that
    // answers true for equal items is undefined behaviour there.
    EXPECT_FALSE(TerrainLayer::CompareAngles(a, a));
    // Larger angles come first, so (0, 1) at 90 degrees goes before (1, 0) at 0 degrees.
    EXPECT_TRUE(TerrainLayer::CompareAngles(b, a));
    EXPECT_FALSE(TerrainLayer::CompareAngles(a, b));
    // Each point is followed by a space, the last one too, so more text can be appended directly.
    EXPECT_EQ(TerrainLayer::PointsToText(VertexList{{1.5f, -2.0f}}), "(1.5,-2) ");
}

// Slivers a search found, which Box2D's float hull or area refuses.
TEST_F(TerrainTest, ThePhysicsPolygonCheckMakesBox2DsFloatSteps) {
    using GirderPhysics::Collision::Shapes::PolygonShape;
    // The first has its points on one line but for the last, which is a single float step above 1.
    // The second is a long strip with almost no height, so rounding decides whether it still has a
    // usable hull.
    const VertexList refused[] = {
        {{2.00399995f, 1.0f}, {4.00400019f, 1.0f}, {6.00400019f, 1.00000012f}},
        {{2.03200006f, 1.5f}, {33.9360008f, 1.505f}, {66.0f, 0.980000019f}, {98.064003f, 0.454999983f}},
    };
    // The check returns null for a polygon that is fine and a reason for one that is not.
    for (const VertexList& polygon : refused) EXPECT_NE(PolygonShape::Problem(polygon), nullptr);
    EXPECT_EQ(PolygonShape::Problem(Square(0, 0, 1)), nullptr);
    EXPECT_NE(PolygonShape::Problem(VertexList{{0, 0}, {0.001f, 0}, {0, 0.001f}}), nullptr);  // welded away
    EXPECT_NE(PolygonShape::Problem(VertexList{{0, 0}, {1, 0}, {NAN, 1}}), nullptr);
}

TEST_F(TerrainTest, PolygonsThePhysicsRefusesAreDroppedAndTheRestOfThePieceKept) {
    LayerManager manager(nullptr);
    auto layer = std::make_shared<TerrainLayer>(&world);
    manager.AddLayer(layer);
    testing::internal::CaptureStderr();
    manager.LoadLevel(nullptr, SceneTest::LevelDir("lossy"));
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string file = SceneTest::LevelDir("lossy") + "/terrain.xml:";

    ASSERT_EQ(layer->Pieces().size(), 1u);
    // A square pinched onto a sliver: the square stays, with the type after the sliver's.
    const TerrainPiece& pinched = *layer->Pieces()[0];
    EXPECT_EQ(pinched.BodyCount(), 1);
    // Types are matched to polygons before the refused ones are dropped. Were they dealt out
    // afterwards, the square would take the sliver's type.
    EXPECT_EQ(pinched.PolygonTypes, (std::vector<int32_t>{3}));
    EXPECT_NE(log.find(file + "3: terrain piece kept 1 polygons, lost 1 the physics refuses"), std::string::npos) << log;
    // Outlines that cross themselves, as drawn or once smoothed (a thin star), would give ground other than
    // the outline: refused, with no body left behind.
    EXPECT_NE(log.find(file + "4: skipped record: terrain outline crosses itself"), std::string::npos) << log;
    EXPECT_NE(log.find(file + "6: skipped record: terrain outline crosses itself"), std::string::npos) << log;
    // An outline without area has nothing to keep.
    EXPECT_NE(log.find(file + "5: skipped record: terrain outline gives no polygon"), std::string::npos) << log;

    // Stepping brings queued bodies into the list, so the single body counted here shows that the
    // refused records added none.
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(world.BodyList().size(), 1u);

    TerrainPiece flat(&world, 0, 1.0f, 1.0f);
    flat.SetControlPoints(VertexList{{0, 0}, {100, 0}, {3000, 0}});
    flat.Smooth();
    // The points lie on a line, so there is no area to weigh a centroid by. The mean is (0 + 100 +
    // 3000) / 3 = 1033.3334.
    EXPECT_EQ(flat.Centre, Vector2(1033.3334f, 0.0f));  // the mean stands in for the missing centroid
    EXPECT_EQ(flat.Bounds, Corbel::Framework::Rectangle(0, 0, 3000, 0));
}

// Outlines that meet themselves without crossing: going twice round one square (from the same corner, or
// starting the second lap halfway along an edge) is refused; a sliver pinched onto a square's corner is kept.
TEST_F(TerrainTest, AnOutlineThatGoesRoundItsGroundTwiceIsRefused) {
    // The third record is not a second full lap: after returning to the corner at (0,0) it runs a
    // smaller loop inside the square, which would cover that part of the ground twice.
    const char* twice[] = {
        "0 (1,1) (0,0) (100,0) (100,100) (0,100) (0,0) (100,0) (100,100) (0,100) types",
        "0 (1,1) (0,0) (100,0) (100,100) (0,100) (0,0) (50,0) (100,0) (100,100) (0,100) (0,50) types",
        "0 (1,1) (0,0) (100,0) (100,100) (0,100) (0,0) (60,20) (50,50) (20,60) types",
    };
    for (const char* record : twice) {
        try {
            TerrainPiece piece(&world, record);
            ADD_FAILURE() << "kept " << piece.Polygons.size() << " polygons of " << record;
        } catch (const Corbel::Framework::FormatException& e) {
            EXPECT_NE(std::string(e.what()).find("crosses itself"), std::string::npos) << e.what();
        }
    }
    // Applies queued body changes without advancing the simulation, which is enough to count
    // bodies.
    world.ProcessChanges();
    EXPECT_TRUE(world.BodyList().empty());

    TerrainPiece pinched(&world, "0 (1,1) (0,0) (-50,10) (-50,-10) (0,0) (100,0) (100,100) (0,100) types");
    double covered = 0;
    for (const VertexList& polygon : pinched.Polygons) covered += polygon.GetArea();
    // The square gives 100 * 100 and the pinched triangle 20 * 50 / 2 = 500. A total above this
    // would mean ground counted twice, and one below it ground lost.
    EXPECT_NEAR(covered, 100 * 100 + 500, 1e-3);
}

TEST_F(TerrainTest, OnlyPolygonsThatCoverTheirOutlineAreKept) {
    // Five tips about 200 from (500, 300) alternate with five inner points about 30 from it, which
    // makes the spikes long and thin.
    const std::string star = " (1,1) (700,300) (524,318) (562,490) (491,329) (338,418) (470,300) (338,182) (491,271) "
                             "(562,110) (524,282) types";
    // Unsmoothed the star is simple and its polygons cover it.
    TerrainPiece plain(&world, "0" + star);
    double covered = 0;
    for (const VertexList& polygon : plain.Polygons) covered += polygon.GetArea();
    // The tolerance is a thousandth of the outline's own area, so it scales with the shape.
    EXPECT_NEAR(covered, plain.Outline.GetArea(), 1e-3 * plain.Outline.GetArea());
    EXPECT_FALSE(plain.PartitionIncomplete);
    world.ProcessChanges();
    // Kept as the baseline: the plain piece stays alive, so any growth later must come from the
    // smoothed one.
    const size_t bodies = world.BodyList().size();
    EXPECT_EQ(bodies, plain.Polygons.size());
    // Smoothed, its spikes overshoot into each other: refused before any body is made.
    try {
        // The points are the same and just the step count differs. Nine steps ask for 10 * (9 + 1)
        // = 100 outline points.
        TerrainPiece smoothed(&world, "9" + star);
        ADD_FAILURE() << "a crossing outline was kept";
    } catch (const Corbel::Framework::FormatException& e) {
        EXPECT_NE(std::string(e.what()).find("crosses itself"), std::string::npos) << e.what();
    }
    world.ProcessChanges();
    EXPECT_EQ(world.BodyList().size(), bodies);
    // Cut anyway (as the editor's own outlines are), its polygons fall short of it, and that is noted.
    TerrainPiece smoothed(&world, 9, 1.0f, 1.0f);
    smoothed.SetControlPoints(plain.ControlPoints);
    smoothed.Smooth();
    // The rest proves nothing unless this outline really crosses itself, so the test stops here if
    // it does not.
    ASSERT_FALSE(smoothed.Outline.IsSimple());
    // Called directly, the cutting step does not throw for a crossing outline as reading a record
    // does. It keeps what it can and sets the flag instead.
    smoothed.Rebuild(smoothed.Outline);
    EXPECT_TRUE(smoothed.PartitionIncomplete);
}
