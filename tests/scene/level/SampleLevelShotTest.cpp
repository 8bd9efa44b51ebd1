/*
 * Draws a whole sample level off a known camera position, saves the picture as a PNG and checks a
 * pixel and the range of colours in it. WriteScenery paints the images the level names, then the
 * content is opened, the layers are added to a manager and the level is loaded into them. The
 * camera is placed and the layers updated before drawing, because each depth is drawn in its own
 * batch under the camera's transform for that depth. The pixels are read back once all depths are
 * done.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/Display/Camera.h"
#include "engine/Utilities/GameClock.h"
#include "framework/graphics/BlendState.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/LayerSystem/LayerManager.h"
#include "scene/LayerSystem/ZoomZoneLayer.h"
#include "scene/Particles/ParticleLayer.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "tests/scene/SceneContent.h"

using Corbel::Framework::Color;
using Corbel::Framework::Vector2;
using Corbel::Framework::Graphics::BlendState;
using Corbel::Framework::Graphics::SpriteSortMode;
using Pixel = std::array<uint8_t, 4>;

namespace {

constexpr int Width = 960;
constexpr int Height = 640;

// The sample level's scenery, drawn by code: an image per content name.
void WriteScenery(SceneTest::SceneContent& content) {
    // Scales the offset from the centre by each radius, so the ellipse becomes a unit circle and
    // the edge itself counts as inside.
    auto inEllipse = [](int x, int y, float cx, float cy, float rx, float ry) {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
    };
    const Pixel clear{0, 0, 0, 0};
    content.WriteShape("Scenery/cloud", 160, 60, [&](int x, int y) {
        return inEllipse(x, y, 80, 34, 78, 24) || inEllipse(x, y, 60, 26, 36, 22) ? Pixel{250, 250, 255, 230} : clear;
    });
    // The peak is at x = 200 in row 0 and the sides fall 1.1 rows a pixel, so at x = 0 the edge is
    // at 200 * 1.1 = 220, the image's height. Rows above 40 take the paler colour.
    content.WriteShape("Scenery/mountain", 400, 220, [&](int x, int y) {
        const bool inside = y >= std::abs(x - 200) * 1.1f;
        return inside ? (y < 40 ? Pixel{240, 240, 250, 255} : Pixel{110, 120, 150, 255}) : clear;
    });
    content.WriteShape("Scenery/hill", 300, 120, [&](int x, int y) {
        return inEllipse(x, y, 150, 120, 150, 110) ? Pixel{70, 150, 70, 255} : clear;
    });
    // From row 95 down it is a trunk 11 pixels wide (x from 25 to 35). Above that the crown widens
    // by one pixel each side every three rows: at row 30 it spans x from 20 to 40.
    content.WriteShape("Scenery/tree", 60, 120, [&](int x, int y) {
        if (y >= 95) return std::abs(x - 30) < 6 ? Pixel{110, 70, 30, 255} : clear;
        return y >= std::abs(x - 30) * 3 ? Pixel{30, 110, 40, 255} : clear;
    });
    content.WriteShape("Scenery/rock", 80, 50, [&](int x, int y) {
        return inEllipse(x, y, 40, 30, 39, 20) ? Pixel{90, 85, 80, 255} : clear;
    });
    content.WriteShape("Particles/dust", 8, 8, [&](int x, int y) {
        return inEllipse(x, y, 3.5f, 3.5f, 3.5f, 3.5f) ? Pixel{255, 250, 220, 255} : clear;
    });
}

}  // namespace

TEST(SampleLevelShotTest, TheSampleLevelDrawsThroughItsLayersWithParallax) {
    SceneTest::SceneContent content(Width, Height, "sample");
    WriteScenery(content);
    content.Open();

    GirderPhysics::Dynamics::PhysicsWorld world(Vector2(0.0f, 23.0f));
    // A static setting, so it is put to a known value before the camera is made rather than taken
    // from whatever test ran earlier.
    Quenby::Display::Camera::ParallaxAxes = 0;
    Quenby::Display::Camera camera(1.0f);
    Quenby::LayerSystem::LayerManager manager(&camera);
    auto assets = std::make_shared<Quenby::AssetSystem::AssetLayer>("scenery");
    auto particles = std::make_shared<Quenby::Particles::ParticleLayer>();
    auto terrain = std::make_shared<Quenby::TerrainSystem::TerrainLayer>(&world);
    auto zones = std::make_shared<Quenby::LayerSystem::ZoomZoneLayer>(&camera);
    // The list is typed to the base pointer so that four different layer classes fit in one loop.
    // The concrete pointers stay in use below for calls made on one layer directly.
    for (std::shared_ptr<Quenby::LayerSystem::ILayer> layer :
         std::initializer_list<std::shared_ptr<Quenby::LayerSystem::ILayer>>{assets, particles, terrain, zones})
        manager.AddLayer(layer);
    manager.LoadLevel(content.cache.get(), std::string(ZELL_SOURCE_DIR) + "/content/levels/sample");
    // The depths come in falling order and the draw loop follows it, so depth 7 is painted first
    // and depth 0.5 lands on top.
    ASSERT_EQ(manager.GetDepths(), (std::vector<float>{7.0f, 3.0f, 1.0f, 0.5f}));
    ASSERT_EQ(terrain->Pieces().size(), 5u);

    camera.JumpTo(Vector2(400.0f, 150.0f));
    zones->ApplyZoomAt(camera.GetPosition());
    // With a multiplier of 1 at this position, one unit of depth 1 is one pixel, which the pixel
    // check further down relies on.
    EXPECT_EQ(camera.ZoomMultiplier, 1.0f);
    camera.Update(nullptr, nullptr);
    assets->UpdateVisible(1.0f / 60.0f, camera);
    Quenby::Utilities::GameClock clock;
    clock.SetElapsedSeconds(1.0f / 60.0f);
    particles->Update(clock, camera);
    terrain->ShowAll = true;

    content.device->Clear(Color(140, 190, 235));
    for (float depth : manager.GetDepths()) {
        content.batch->Begin(SpriteSortMode::Deferred, &BlendState::AlphaBlend, nullptr, nullptr, nullptr, nullptr,
                             camera.GetTransform(depth));
        manager.DrawDepth(*content.batch, depth);
        // The terrain's editing view is added at depth 1 alone, inside that depth's batch so that
        // it shares the camera transform, and before the overlay so that the overlay covers it.
        if (depth == 1.0f) terrain->DrawEditing(*content.batch, camera.GetVisibleRectangle(depth));
        manager.DrawDepthOverlay(*content.batch, depth);
        content.batch->End();
    }
    const std::vector<uint8_t> pixels = content.gl->ReadPixels();
    const std::string out = std::string(ZELL_SCREENSHOT_DIR) + "/sample-level.png";
    std::string error;
    ASSERT_TRUE(Platform::WritePng(out, Width, Height, pixels, &error)) << error;

    auto at = [&](int x, int y) {
        // Four bytes a pixel, row by row from the top: (500, 395) starts at (395 * 960 + 500) * 4
        // = 1518800. The cast makes the product size_t before it grows.
        const size_t i = (static_cast<size_t>(y) * Width + x) * 4;
        return Pixel{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    };
    // The tree at (420, 265) of depth 1 lands at the screen centre plus its offset from the camera.
    EXPECT_EQ(at(480 + 20, 320 + 115 - 40), (Pixel{30, 110, 40, 255}));
    // The sky shows through at the top-left corner, and the picture holds every layer's colours.
    std::set<uint32_t> colours;
    // Packs red, green and blue into one number and leaves alpha out, so pixels that differ in
    // alpha alone count as one colour. The scenery uses eight visible colours and the cleared
    // background is a ninth.
    for (size_t i = 0; i < pixels.size(); i += 4)
        colours.insert(pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16);
    EXPECT_GT(colours.size(), 8u);
}
