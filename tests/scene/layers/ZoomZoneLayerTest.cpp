/*
 * Checks zoom zones from three sides: the multiplier they give the camera, their text records, and
 * editing with cursor and Space. The editor tests depend on state kept between calls: one Space
 * press grabs a corner or makes a zone, calls without it drag the held corner, and the next press
 * lets go. One test sends real key changes through the input state to show that holding the key
 * doesn't repeat the press. The last two tests cover the editor grid on its own, its snapping and
 * its cursor speed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Display/Camera.h"
#include "engine/Input/InputState.h"
#include "engine/Utilities/GameClock.h"
#include "framework/input/KeyboardState.h"
#include "scene/Editor/EditorGrid.h"
#include "scene/LayerSystem/LayerManager.h"
#include "scene/LayerSystem/ZoomZoneLayer.h"
#include "tests/scene/layers/SceneTestSupport.h"

using Corbel::Framework::Vector2;
using Quenby::Display::Camera;
using Quenby::Editor::EditorGrid;
using Quenby::Editor::EditorKeys;
using Quenby::LayerSystem::ZoomZone;
using Quenby::LayerSystem::ZoomZoneLayer;
using Quenby::Utilities::RectangleF;

TEST(ZoomZoneLayerTest, LastZoneHoldingThePointWinsAndOutsideIsOne) {
    Camera camera(1.0f);
    ZoomZoneLayer layer(&camera);
    // A record is x, y, width, height and zoom. The blank one is ignored, which leaves two zones.
    layer.Load(nullptr, {"0 0 500 300 0.8", "100 100 200 100 0.6", "   "}, 1.0f);
    ASSERT_EQ(layer.Zones().size(), 2u);
    // Both zones hold (150, 150); the later one decides, so the order of records in a file
    // matters.
    layer.ApplyZoomAt(Vector2(150, 150));
    EXPECT_EQ(camera.ZoomMultiplier, 0.6f);
    layer.ApplyZoomAt(Vector2(50, 50));
    EXPECT_EQ(camera.ZoomMultiplier, 0.8f);
    layer.ApplyZoomAt(Vector2(900, 50));
    EXPECT_EQ(camera.ZoomMultiplier, 1.0f);
    // The probe is the truncated 1x1 square: (99.9, 50.7) probes (99, 50), which touches x = 100.
    layer.ApplyZoomAt(Vector2(99.9f, 50.7f));
    EXPECT_EQ(camera.ZoomMultiplier, 0.8f);
}

TEST(ZoomZoneLayerTest, ZoomStepsRoundToHundredthsAndRecordsReadBack) {
    ZoomZone zone(RectangleF(0.0f, 0.0f, 1.0f, 1.0f), 1.0f);
    zone.IncreaseZoom();
    // Exact comparison works because a step of 0.05 is rounded to hundredths; otherwise repeated
    // steps would drift away from values such as 0.9.
    EXPECT_EQ(zone.Zoom, 1.05f);
    zone.DecreaseZoom();
    zone.DecreaseZoom();
    zone.DecreaseZoom();
    EXPECT_EQ(zone.Zoom, 0.9f);

    ZoomZoneLayer layer(nullptr);
    // Loaded under depth 2 but saved under depth 1: zones don't belong to the depth they came
    // from, and saving at other depths would write them twice.
    layer.Load(nullptr, {"10 20 300 40 0.75"}, 2.0f);
    EXPECT_FALSE(layer.Save(2.0f).has_value());
    EXPECT_EQ(*layer.Save(1.0f), (Quenby::LayerSystem::RecordList{"10 20 300 40 0.75"}));
}

TEST(ZoomZoneLayerTest, MalformedRecordsAreSkippedWithTheirFileAndLine) {
    Quenby::LayerSystem::LayerManager manager(nullptr);
    auto layer = std::make_shared<ZoomZoneLayer>(nullptr);
    manager.AddLayer(layer);
    testing::internal::CaptureStderr();
    // The folder also holds bad.xml, which isn't opened here because no registered layer asks for
    // it.
    manager.LoadLevel(nullptr, SceneTest::LevelDir("broken"));
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(layer->Zones().size(), 1u);
    EXPECT_EQ(layer->Zones()[0].Zoom, 0.75f);
    EXPECT_NE(log.find("broken/camera.xml:3: skipped record"), std::string::npos) << log;
    EXPECT_NE(log.find("broken/camera.xml:4: skipped record"), std::string::npos) << log;
}

TEST(ZoomZoneLayerTest, EditorGrabsTheNearestCornerWithinReachAndDragsItAboutTheOpposite) {
    ZoomZoneLayer layer(nullptr);
    layer.SetCurrentDepth(1.0f);
    layer.AddZone(RectangleF(0.0f, 0.0f, 100.0f, 100.0f), 1.0f);
    EditorGrid grid;
    // The bottom-left corner is about 223 away, so just one corner is within the reach of 200.
    grid.SetCursorPosition(Vector2(100.0f, 299.0f));  // 199 from the bottom-right corner
    EditorKeys space;
    space.Space = true;
    layer.Edit(space, grid);
    ASSERT_NE(layer.Held(), nullptr);
    // Grabbing pulls the cursor onto the corner, so the zone doesn't jump on the next drag.
    EXPECT_EQ(grid.GetCursorPosition(), Vector2(100.0f, 100.0f));
    grid.SetCursorPosition(Vector2(300.0f, 50.0f));
    // Without Space, a held corner follows the cursor. The opposite corner (0, 0) stays put, which
    // gives a size of 300 by 50.
    layer.Edit(EditorKeys{}, grid);
    EXPECT_EQ(layer.Zones()[0].Rectangle.ToString(), RectangleF(0.0f, 0.0f, 300.0f, 50.0f).ToString());
    layer.Edit(space, grid);
    EXPECT_EQ(layer.Held(), nullptr);
    EXPECT_TRUE(layer.IsModified());

    ZoomZoneLayer far(nullptr);
    far.SetCurrentDepth(1.0f);
    far.AddZone(RectangleF(0.0f, 0.0f, 100.0f, 100.0f), 1.0f);
    grid.SetCursorPosition(Vector2(100.0f, 300.0f));  // exactly 200 away: out of reach, so Space makes a zone
    far.Edit(space, grid);
    ASSERT_EQ(far.Zones().size(), 2u);
    // The new zone is appended and held at once, so its size can be dragged out straight away.
    EXPECT_EQ(far.Held(), &far.Zones()[1]);
    EXPECT_FALSE(far.ResetEditState());
}

TEST(ZoomZoneLayerTest, KeyboardPressesReachTheEditorOnceThroughTheInputState) {
    using Corbel::Framework::Input::Keyboard;
    using Corbel::Framework::Input::Keys;
    ZoomZoneLayer layer(nullptr);
    layer.SetCurrentDepth(1.0f);
    layer.AddZone(RectangleF(0.0f, 0.0f, 100.0f, 100.0f), 1.0f);
    EditorGrid grid;
    grid.SetCursorPosition(Vector2(100.0f, 110.0f));
    Quenby::Utilities::GameClock clock;
    Quenby::Input::InputState input(nullptr);
    Corbel::Framework::GameTime time;
    Keyboard::Clear();  // no change fed by an earlier test still waiting to be read

    Keyboard::SetKeyState(Keys::Space, true);
    input.Update(clock);
    layer.HandleEditorInput(time, input, grid);  // new press: grabs the corner
    ASSERT_NE(layer.Held(), nullptr);
    input.Update(clock);
    layer.HandleEditorInput(time, input, grid);  // still held: not a new press, the zone stays held
    EXPECT_NE(layer.Held(), nullptr);
    // The input state must see the key up in an update of its own; without it, the next key down
    // would look like a continued hold.
    Keyboard::SetKeyState(Keys::Space, false);
    input.Update(clock);
    Keyboard::SetKeyState(Keys::Space, true);
    input.Update(clock);
    layer.HandleEditorInput(time, input, grid);  // pressed again: lets go
    EXPECT_EQ(layer.Held(), nullptr);
    // The keyboard is shared by the whole process, so the key is let go for the tests that follow.
    Keyboard::SetKeyState(Keys::Space, false);
}

TEST(EditorGridTest, SnappingRoundsHalvesToEvenCellsAndKeepsTheSnappedCursor) {
    EditorGrid grid;
    grid.SetCursorPosition(Vector2(59.0f, 61.0f));
    grid.SnapOn();
    // Snapping goes to multiples of 40: 59 / 40 = 1.475 gives 40, and 61 / 40 = 1.525 gives 80.
    EXPECT_EQ(grid.GetCursorPosition(), Vector2(40.0f, 80.0f));
    grid.SetCursorPosition(Vector2(60.0f, 20.0f));
    // Exact halves go to the even multiple: 60 / 40 = 1.5 becomes 2, and 20 / 40 = 0.5 becomes 0.
    EXPECT_EQ(grid.GetCursorPosition(), Vector2(80.0f, 0.0f));
    grid.SnapOff();
    // Turning snapping off doesn't bring back the unsnapped (60, 20).
    EXPECT_EQ(grid.GetCursorPosition(), Vector2(80.0f, 0.0f));
    EXPECT_EQ(EditorGrid::Columns, 64);
    EXPECT_EQ(EditorGrid::Rows, 36);
    // The brackets hold cursor minus the given point: 80 - 100 = -20 and 0 - (-10) = +10.
    EXPECT_EQ(grid.GetStatusText(Vector2(100.0f, -10.0f)), "X: 80(-20)  Y: 0(+10)");
}

TEST(EditorGridTest, SpeedEasesTowardItsTarget) {
    EditorGrid grid;
    // Idle steps let the speed settle at 7 first, so the gap to 40 starts at 33.
    for (int i = 0; i < 30; ++i) grid.Step(false, false, Vector2(0.0f, 0.0f));
    EXPECT_NEAR(grid.GetSpeed(), 7.0f, 0.01f);
    // Left Shift's target, 40, with a fifth of the gap closed each frame: within 1 of it after 16 frames, not 15.
    for (int i = 0; i < 15; ++i) grid.Step(true, false, Vector2(1.0f, 0.0f));
    // After 15 frames the speed is 40 - 33 * 0.8^15, about 38.84; the 16th brings it to about
    // 39.07.
    EXPECT_LT(grid.GetSpeed(), 39.0f);
    grid.Step(true, false, Vector2(1.0f, 0.0f));
    EXPECT_NEAR(grid.GetSpeed(), 40.0 - 33.0 * std::pow(0.8, 16), 1e-3);
    EXPECT_EQ(grid.GetVelocity().X, grid.GetSpeed());
}
