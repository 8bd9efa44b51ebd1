#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/Display/GradientBackground.h"
#include "engine/Utilities/GameClock.h"
#include "framework/graphics/BlendState.h"
#include "framework/graphics/Texture2D.h"
#include "framework/host/GameTime.h"
#include "tests/content/BundleScene.h"
#include "tools/levelmaker/LevelMaker.h"

using namespace ContentTest;
using Corbel::Framework::Color;
using Corbel::Framework::Graphics::BlendState;
using Corbel::Framework::Graphics::SpriteSortMode;
using Corbel::Framework::Graphics::Texture2D;

namespace {

std::string ShotFolder() { return Bundle() + "/../screenshots"; }

// The share of the commonest colour and the number of colours of a frame.
std::pair<double, size_t> ColourSpread(const std::vector<uint8_t>& pixels) {
    std::map<uint32_t, size_t> counts;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) ++counts[pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16];
    size_t top = 0;
    for (const auto& [colour, n] : counts) top = std::max(top, n);
    return {double(top) / double(pixels.size() / 4), counts.size()};
}

}  // namespace

// A frame of the first level of every world, a little way in, drawn through its layers with the sky,
// the level objects and the racer standing at its start: kept as a build output to look at.
TEST(LevelShotTest, TheFirstLevelOfEveryWorldDrawsAFullScene) {
    BundleDevice device;
    for (int world = 1; world <= N::WorldCount; ++world) {
        SCOPED_TRACE(world);
        const std::string path = N::LevelPath(world, 1);
        LevelScene scene(device.cache.get(), path);
        const LevelMaker::LevelPlan plan = LevelMaker::PlanLevel(world, 1);
        const Vector2 racer(float(plan.StartX + 700), float(LevelMaker::SurfaceAt(plan, plan.StartX + 700) - 97));
        scene.camera.JumpTo(racer + Vector2(250.0f, -120.0f));
        scene.camera.Update(nullptr, nullptr);
        scene.assets->UpdateVisible(1.0f / 60.0f, scene.camera);
        Quenby::Utilities::GameClock clock;
        clock.SetElapsedSeconds(1.0f / 60.0f);
        for (int i = 0; i < 30; ++i) scene.particles->Update(clock, scene.camera);
        Corbel::Framework::GameTime time;
        scene.objects->UpdateObjects(time, scene.camera);

        Quenby::Display::GradientBackground sky;
        sky.Load(Bundle() + "/" + path);
        Quenby::Platform::DeviceInfo::PerformanceFactor = 2.0f;  // a fast device draws the sky in bands
        sky.BuildBands();
        Quenby::Platform::DeviceInfo::PerformanceFactor = 1.0f;
        sky.Update(&clock, scene.camera);
        device.device->Clear(Color(0, 0, 0));
        sky.Draw(*device.batch, *device.device);
        const auto body = device.cache->Load<Texture2D>(N::RacerIdleSheet);
        const auto wheel = device.cache->Load<Texture2D>(N::RacerWheelPrefix + std::string("0"));
        for (float depth : scene.manager.GetDepths()) {
            device.batch->Begin(SpriteSortMode::Deferred, &BlendState::AlphaBlend, nullptr, nullptr, nullptr, nullptr,
                                scene.camera.GetTransform(depth));
            scene.manager.DrawDepth(*device.batch, depth);
            if (depth == 1.0f) {
                const Vector2 wheelOrigin(wheel->Width() / 2.0f, wheel->Width() / 2.0f);
                device.batch->Draw(wheel, racer + Vector2(0.0f, 65.0f), std::nullopt, Color::White, 0.0f, wheelOrigin, Vector2(1.0f, 1.0f),
                                   Corbel::Framework::SpriteEffects::None, 0.0f);
                const Vector2 bodyOrigin(body->Width() / 2.0f, body->Height() / 2.0f);
                device.batch->Draw(body, racer + Vector2(-5.0f, -10.0f), std::nullopt, Color::White, 0.0f, bodyOrigin,
                                   Vector2(1.65f, 1.65f), Corbel::Framework::SpriteEffects::None, 0.0f);
            }
            scene.manager.DrawDepthOverlay(*device.batch, depth);
            device.batch->End();
        }
        const std::vector<uint8_t> pixels = device.gl->ReadPixels();
        std::filesystem::create_directories(ShotFolder());
        std::string error;
        const std::string out = ShotFolder() + "/race-world" + std::to_string(world) + ".png";
        ASSERT_TRUE(Platform::WritePng(out, BundleDevice::Width, BundleDevice::Height, pixels, &error)) << error;
        const auto [share, colours] = ColourSpread(pixels);
        EXPECT_LT(share, 0.5) << out;
        EXPECT_GT(colours, 200u) << out;
    }
}

// A racer that falls into a level's gap (its widest liquid piece) passes down through the liquid, and the
// race screen leaves the camera where it came out, at the terrain's bottom. Round that point, at either side
// of the gap and in its middle, the racing depth alone (over a clear of magenta) covers the widest view a
// device has there (a phone, 1920 x 1280 units; here 2048 x 1536) below the surface: no magenta, so no sky
// shows under the banks or the liquid; and below the liquid's surface no outline colour, so its pictures
// stack without seams. A level of each world; the middle shot is kept as a build output to look at.
TEST(LevelShotTest, AGapIsDressedBelowWhereAFallenRacerLeavesTheCamera) {
    using Quenby::TerrainSystem::TerrainPiece;
    BundleDevice device;
    const int levels[N::WorldCount] = {1, 6, 11, 15};
    for (int world = 1; world <= N::WorldCount; ++world) {
        const std::string path = N::LevelPath(world, levels[world - 1]);
        SCOPED_TRACE(path);
        LevelScene scene(device.cache.get(), path);
        const TerrainPiece* gap = nullptr;
        for (const auto& piece : scene.terrain->Pieces()) {
            const auto& types = piece->PolygonTypes;
            const bool liquid = !types.empty() && std::all_of(types.begin(), types.end(), [](int32_t t) { return t == 2; });
            if (liquid && (!gap || piece->Width > gap->Width)) gap = piece.get();
        }
        ASSERT_NE(gap, nullptr);
        const float bottom = *scene.terrain->LowestGround();
        constexpr float Zoom = 0.5f;
        const float halfW = BundleDevice::Width / 2 / Zoom, halfH = BundleDevice::Height / 2 / Zoom;
        for (const float x : {float(gap->Left), (gap->Left + gap->Right) / 2.0f, float(gap->Right)}) {
            SCOPED_TRACE(x);
            // The deepest surface point in the view: the ground is dressed below it.
            float surface = float(gap->Top);
            for (const auto& piece : scene.terrain->Pieces())
                for (const Vector2& p : piece->Outline)
                    if (p.Y < bottom - 1 && std::abs(p.X - x) <= halfW) surface = std::max(surface, p.Y);
            scene.camera.SetZoomMultiplier(Zoom);
            scene.camera.JumpTo(Vector2(x, bottom));
            scene.camera.Update(nullptr, nullptr);
            scene.assets->UpdateVisible(1.0f / 60.0f, scene.camera);
            device.device->Clear(Color(255, 0, 255));
            device.batch->Begin(SpriteSortMode::Deferred, &BlendState::AlphaBlend, nullptr, nullptr, nullptr, nullptr,
                                scene.camera.GetTransform(1.0f));
            scene.manager.DrawDepth(*device.batch, 1.0f);
            device.batch->End();
            const std::vector<uint8_t> pixels = device.gl->ReadPixels();
            auto rowOf = [&](float y) { return int((y - (bottom - halfH)) * Zoom); };
            int holes = 0, seams = 0;
            for (int row = std::max(0, rowOf(surface + 120)); row < BundleDevice::Height; ++row)
                for (int col = 0; col < BundleDevice::Width; ++col) {
                    const uint8_t* c = &pixels[(size_t(row) * BundleDevice::Width + size_t(col)) * 4];
                    if (c[0] == 255 && c[1] == 0 && c[2] == 255) ++holes;
                    const float at = x - halfW + col / Zoom;
                    const bool inLiquid = at > gap->Left + 40 && at < gap->Right - 40 && row > rowOf(gap->Top + 40);
                    if (inLiquid && std::abs(c[0] - 41) + std::abs(c[1] - 28) + std::abs(c[2] - 56) < 40) ++seams;
                }
            EXPECT_EQ(holes, 0);
            EXPECT_EQ(seams, 0);
            if (x != float(gap->Left) && x != float(gap->Right)) {
                std::filesystem::create_directories(ShotFolder());
                std::string error;
                const std::string out = ShotFolder() + "/gap-world" + std::to_string(world) + ".png";
                EXPECT_TRUE(Platform::WritePng(out, BundleDevice::Width, BundleDevice::Height, pixels, &error)) << error;
            }
        }
    }
}
