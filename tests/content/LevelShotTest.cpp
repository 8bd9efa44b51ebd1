#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "engine/Display/GradientBackground.h"
#include "engine/Utilities/GameClock.h"
#include "framework/graphics/BlendState.h"
#include "framework/graphics/Texture2D.h"
#include "framework/host/GameTime.h"
#include "game/Display/ScreenCamera.h"
#include "game/Screens/Frontend/InfoScreens.h"
#include "game/Screens/Frontend/SecondaryScreen.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "tests/content/BundleScene.h"
#include "tools/levelmaker/LevelMaker.h"

using namespace ContentTest;
using Corbel::Framework::Color;
using Corbel::Framework::Graphics::BlendState;
using Corbel::Framework::Graphics::SpriteSortMode;
using Corbel::Framework::Graphics::Texture2D;

namespace {

std::string ShotFolder() { return ZELL_SCREENSHOT_DIR; }

// The share of the commonest colour and the number of colours of a frame.
std::pair<double, size_t> ColourSpread(const std::vector<uint8_t>& pixels) {
    std::map<uint32_t, size_t> counts;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) ++counts[pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16];
    size_t top = 0;
    for (const auto& [colour, n] : counts) top = std::max(top, n);
    return {double(top) / double(pixels.size() / 4), counts.size()};
}

// A frame of one depth of a scene over a clear of magenta, the camera at `at` and zoom 0.5 (a view of 2048 x 1536
// units on the tablet-sized device: a phone's view).
constexpr float ShotZoom = 0.5f;
std::vector<uint8_t> DrawDepth(BundleDevice& device, LevelScene& scene, float depth, Vector2 at) {
    scene.camera.SetZoomMultiplier(ShotZoom);
    scene.camera.JumpTo(at);
    scene.camera.Update(nullptr, nullptr);
    scene.assets->UpdateVisible(1.0f / 60.0f, scene.camera);
    device.device->Clear(Color(255, 0, 255));
    device.batch->Begin(SpriteSortMode::Deferred, &BlendState::AlphaBlend, nullptr, nullptr, nullptr, nullptr,
                        scene.camera.GetTransform(depth));
    scene.manager.DrawDepth(*device.batch, depth);
    device.batch->End();
    return device.gl->ReadPixels();
}

bool IsMagenta(const uint8_t* c) { return c[0] == 255 && c[1] == 0 && c[2] == 255; }

const uint8_t* PixelAt(const std::vector<uint8_t>& pixels, int col, int row) {
    return &pixels[(size_t(row) * BundleDevice::Width + size_t(col)) * 4];
}

// Columns of a frame with an edge standing straight up: from the column's first row to look at (the height for
// none) down, 16 rows or more in a row where the colour jumps by more than `jump` (summed over the channels) from
// that column to the next while each of the two changes by at most half that from the row above: a straight edge
// between smooth parts, as where two pictures side by side do not meet, not the round edge of a shape.
int VerticalSeams(const std::vector<uint8_t>& pixels, const std::function<int(int)>& firstRow, int jump) {
    constexpr int Rows = 16;
    auto difference = [](const uint8_t* a, const uint8_t* b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    };
    int seams = 0;
    for (int col = 0; col + 1 < BundleDevice::Width; ++col) {
        int run = 0, longest = 0;
        for (int row = std::max(1, std::min(firstRow(col), firstRow(col + 1))); row < BundleDevice::Height; ++row) {
            const bool smooth = difference(PixelAt(pixels, col, row), PixelAt(pixels, col, row - 1)) <= jump / 2 &&
                                difference(PixelAt(pixels, col + 1, row), PixelAt(pixels, col + 1, row - 1)) <= jump / 2;
            run = smooth && difference(PixelAt(pixels, col, row), PixelAt(pixels, col + 1, row)) > jump ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= Rows) ++seams;
    }
    return seams;
}

// A level of each world, with its slopes and its gap.
const std::pair<int, int> GroundLevels[] = {{1, 6}, {2, 12}, {3, 12}, {4, 9}};

// The ground pieces' surface of a level as loaded: each piece's top (its points above the terrain's bottom, left to
// right), and where the pieces meet: a ground piece's end beside a liquid piece (a pit's side), or the ends of two
// ground pieces at one point.
class GroundSurface {
public:
    struct Join {
        enum class Kind { PitOnRight, PitOnLeft, Pieces } What;
        float X, Y;
        bool TwoSurfaces = false;  // pieces of two terrain types
        float Liquid = 0, FarSide = 0;  // a pit's liquid top and its other side
    };

    explicit GroundSurface(const Quenby::TerrainSystem::TerrainLayer& terrain) {
        const float bottom = *terrain.LowestGround();
        struct Liquid {
            float Left, Right, Top;
        };
        std::vector<Liquid> liquids;
        for (const auto& piece : terrain.Pieces()) {
            const auto& types = piece->PolygonTypes;
            if (!types.empty() && std::all_of(types.begin(), types.end(), [](int32_t t) { return t == 2; })) {
                liquids.push_back({float(piece->Left), float(piece->Right), float(piece->Top)});
                continue;
            }
            std::vector<Vector2> top;
            for (const Vector2& p : piece->ControlPoints)
                if (p.Y < bottom - 1) top.push_back(p);
            std::sort(top.begin(), top.end(), [](Vector2 a, Vector2 b) { return a.X < b.X; });
            if (top.size() >= 2) tops.push_back({std::move(top), types.empty() ? 0 : types[0]});
        }
        for (const auto& [top, type] : tops) {
            for (const Liquid& l : liquids) {
                if (top.back().X == l.Left) joins.push_back({Join::Kind::PitOnRight, top.back().X, top.back().Y, false, l.Top, l.Right});
                if (top.front().X == l.Right) joins.push_back({Join::Kind::PitOnLeft, top.front().X, top.front().Y, false, l.Top, l.Left});
            }
            for (const auto& [other, otherType] : tops)
                if (top.back() == other.front()) joins.push_back({Join::Kind::Pieces, top.back().X, top.back().Y, type != otherType});
        }
        std::sort(joins.begin(), joins.end(), [](const Join& a, const Join& b) { return a.X < b.X; });
    }

    // The surface's height at x; nothing over a pit.
    std::optional<float> At(float x) const {
        for (const auto& [top, type] : tops) {
            if (x < top.front().X || x > top.back().X) continue;
            for (size_t i = 0; i + 1 < top.size(); ++i)
                if (x <= top[i + 1].X) return top[i].Y + (top[i + 1].Y - top[i].Y) * (x - top[i].X) / (top[i + 1].X - top[i].X);
        }
        return std::nullopt;
    }

    std::vector<Join> joins;

private:
    std::vector<std::pair<std::vector<Vector2>, int32_t>> tops;  // each piece's top and its type
};

// The ground dressing alone (the asset layer's racing depth) over a clear of magenta round a spot of a level, at
// zoom 1: a pixel a unit, the tablet's pictures as they are (the phone's are the same drawn at half the size). Only
// the spot's pixels are drawn and read back.
class GroundFrame {
public:
    // The spot: x from x0 to x1, y from y0 to y1, at most a screen.
    GroundFrame(BundleDevice& device, LevelScene& scene, float x0, float y0, float x1, float y1)
        : width(int(std::ceil(x1 - x0))), height(int(std::ceil(y1 - y0))) {
        const Vector2 centre((x0 + x1) / 2, (y0 + y1) / 2);
        left = std::floor(centre.X) - BundleDevice::Width / 2;
        top = std::floor(centre.Y) - BundleDevice::Height / 2;
        col0 = int(std::floor(x0 - left));
        row0 = int(std::floor(y0 - top));
        scene.camera.SetZoomMultiplier(1.0f);
        scene.camera.JumpTo(Vector2(std::floor(centre.X), std::floor(centre.Y)));
        scene.camera.Update(nullptr, nullptr);
        scene.assets->UpdateVisible(1.0f / 60.0f, scene.camera);
        const int bottomRow = BundleDevice::Height - row0 - height;  // the spot's lowest row, counted from the bottom
        glEnable(GL_SCISSOR_TEST);
        glScissor(col0, bottomRow, width, height);
        device.device->Clear(Color(255, 0, 255));
        device.batch->Begin(SpriteSortMode::Deferred, &BlendState::AlphaBlend, nullptr, nullptr, nullptr, nullptr,
                            scene.camera.GetTransform(1.0f));
        scene.assets->DrawDepth(*device.batch, 1.0f);
        device.batch->End();
        pixels.resize(size_t(width) * size_t(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(col0, bottomRow, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glDisable(GL_SCISSOR_TEST);
    }
    // The pixel at a point of the level (rows read bottom up); the magenta of the clear outside the spot.
    const uint8_t* At(float x, float y) const {
        static const uint8_t outside[4] = {255, 0, 255, 255};
        const int col = int(std::floor(x - left)) - col0, row = int(std::floor(y - top)) - row0;
        if (col < 0 || col >= width || row < 0 || row >= height) return outside;
        return &pixels[(size_t(height - 1 - row) * size_t(width) + size_t(col)) * 4];
    }
    static bool IsOutline(const uint8_t* c) { return std::abs(c[0] - 41) + std::abs(c[1] - 28) + std::abs(c[2] - 56) < 40; }
    static int Difference(const uint8_t* a, const uint8_t* b) { return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]); }

private:
    int width, height;
    float left = 0, top = 0;
    int col0 = 0, row0 = 0;
    std::vector<uint8_t> pixels;
};

// What is wrong at a join, each a count of the pixels, rows or columns where it shows.
struct JoinFaults {
    int OverThePit = 0;       // anything drawn over a pit's open side, above its liquid
    int SideUnoutlined = 0;   // rows down a pit's side with no outline on the side
    int Holes = 0;            // background showing under the surface
    int Cuts = 0;             // columns where the ground under the surface changes at once, as at a picture's edge
    int OutlineOff = 0;       // columns where the surface's outline does not run along the surface: its top edge
                              // more than a pixel and a half off the surface's, its bottom edge more than that below
                              // or 2 above, or no outline there
    bool operator==(const JoinFaults&) const = default;
};

void PrintTo(const JoinFaults& f, std::ostream* out) {
    *out << "over the pit " << f.OverThePit << ", side unoutlined " << f.SideUnoutlined << ", holes " << f.Holes << ", cuts " << f.Cuts
         << ", outline off " << f.OutlineOff;
}

JoinFaults FaultsAt(BundleDevice& device, LevelScene& scene, const GroundSurface& surface, const GroundSurface::Join& join) {
    using Kind = GroundSurface::Join::Kind;
    const bool pit = join.What != Kind::Pieces;
    const float side = join.What == Kind::PitOnLeft ? -1.0f : 1.0f;  // towards the pit
    // The surface beside the join: the whole segment before a pit's side, both pieces' ends at a join of pieces.
    const float from = pit ? join.X - side * 120 : join.X - 48, to = pit ? join.X - side : join.X + 48;
    const float x0 = std::min(from, to), x1 = std::max(from, to);
    // Over the pit, from above the corner down to the liquid, as far as its middle (or 64).
    const float reach = pit ? std::min(64.0f, std::abs(join.FarSide - join.X) / 2) : 0;
    float high = join.Y, low = join.Y;
    for (float x = x0; x <= x1 + 1; x += 1) {
        high = std::min(high, surface.At(x + 0.5f).value_or(join.Y));
        low = std::max(low, surface.At(x + 0.5f).value_or(join.Y));
    }
    const GroundFrame frame(device, scene, std::min(x0, join.X - reach) - 2, std::min(high, join.Y - 16) - 8,
                            std::max(x1, join.X + reach) + 3, std::max(low + 112, pit ? join.Liquid : 0.0f));

    JoinFaults faults;
    for (float x = x0; x <= x1; x += 1) {
        const float y = surface.At(x + 0.5f).value_or(join.Y), next = surface.At(x + 1.5f).value_or(y);
        for (float d = 5; d <= 110; d += 1) faults.Holes += IsMagenta(frame.At(x, y + d));
        // Deep in the surface strips' ground, under their caps: a column that differs much from the next (short of a
        // pit's side, whose outline and shade stand there).
        if (x < x1 && (!pit || std::abs(x + 1 - join.X) > N::PitWallWidth)) {
            bool cut = false;
            for (const float d : {58.0f, 64.0f}) cut |= GroundFrame::Difference(frame.At(x, y + d), frame.At(x + 1, next + d)) > 60;
            faults.Cuts += cut;
        }
        // The outline, SurfaceOutlineWidth across the surface: its rows in this column, from the first outline row
        // near the surface down while they are outline (the row where it blends into a light cap may fall short, so
        // it may end a little higher). The pit's corner, where the side's outline turns down, aside.
        if (pit && std::abs(x + 0.5f - join.X) < 4) continue;
        const float slope = surface.At(x + 1).value_or(y) - surface.At(x).value_or(y);
        const float half = float(N::SurfaceOutlineWidth) / 2 * std::sqrt(1 + slope * slope);
        float first = NAN, last = NAN;
        for (float r = std::floor(y - half - 6); r <= std::ceil(y + half + 6); r += 1) {
            const bool outline = GroundFrame::IsOutline(frame.At(x, r));
            if (outline && std::isnan(first)) first = r;
            if (!outline && !std::isnan(first)) break;
            if (outline) last = r + 1;
        }
        faults.OutlineOff += std::isnan(first) || std::abs(first - (y - half)) > 1.5f || last - (y + half) > 1.5f || last - (y + half) < -2;
    }
    if (!pit) return faults;
    for (float y = join.Y - 16; y < join.Liquid - 24; y += 1) {
        for (float d = 5; d <= reach; d += 1) faults.OverThePit += !IsMagenta(frame.At(join.X + side * d, y));
        bool outlined = false;
        for (float d = -3; d <= 3; d += 1) outlined |= GroundFrame::IsOutline(frame.At(join.X + d, y));
        faults.SideUnoutlined += y >= join.Y + 2 && y < join.Liquid - 8 && !outlined;
    }
    return faults;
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
        const float halfW = BundleDevice::Width / 2 / ShotZoom, halfH = BundleDevice::Height / 2 / ShotZoom;
        for (const float x : {float(gap->Left), (gap->Left + gap->Right) / 2.0f, float(gap->Right)}) {
            SCOPED_TRACE(x);
            // The deepest surface point in the view: the ground is dressed below it.
            float surface = float(gap->Top);
            for (const auto& piece : scene.terrain->Pieces())
                for (const Vector2& p : piece->Outline)
                    if (p.Y < bottom - 1 && std::abs(p.X - x) <= halfW) surface = std::max(surface, p.Y);
            const std::vector<uint8_t> pixels = DrawDepth(device, scene, 1.0f, Vector2(x, bottom));
            auto rowOf = [&](float y) { return int((y - (bottom - halfH)) * ShotZoom); };
            int holes = 0, seams = 0;
            for (int row = std::max(0, rowOf(surface + 120)); row < BundleDevice::Height; ++row)
                for (int col = 0; col < BundleDevice::Width; ++col) {
                    const uint8_t* c = PixelAt(pixels, col, row);
                    holes += IsMagenta(c);
                    const float at = x - halfW + col / ShotZoom;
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

// The racing depth all along a level, frame by frame (phone-sized views, the surface an eighth of the way down): the
// ground is whole from just under its surface down, over slopes too, and its shade follows the surface without
// steps or edges where its pictures meet (the columns of the shade, the deep ground under it, the rocks over it);
// only a pit's sides stand straight up.
TEST(LevelShotTest, TheGroundIsWholeUnderItsSurfaceAndHasNoSeams) {
    BundleDevice device;
    for (const auto& [world, level] : GroundLevels) {
        const std::string path = N::LevelPath(world, level);
        SCOPED_TRACE(path);
        LevelScene scene(device.cache.get(), path);
        const LevelMaker::LevelPlan plan = LevelMaker::PlanLevel(world, level);
        const float halfW = BundleDevice::Width / 2 / ShotZoom, halfH = BundleDevice::Height / 2 / ShotZoom;
        auto nearPit = [&](double x) {
            return std::any_of(plan.Pits.begin(), plan.Pits.end(), [&](const auto& p) { return x > p.Left - 48 && x < p.Right + 48; });
        };
        for (float x = plan.Runs.front().Points.front().X + halfW; x < plan.Length; x += 2 * halfW) {
            SCOPED_TRACE(x);
            const float top = float(LevelMaker::SurfaceAt(plan, x)) - halfH / 4;
            const auto pixels = DrawDepth(device, scene, 1.0f, Vector2(x, top + halfH));
            // The first row at `below` under the surface over a column; none over a pit.
            auto rowUnder = [&](int col, double below) {
                const double at = x - halfW + col / ShotZoom;
                if (nearPit(at)) return BundleDevice::Height;
                return std::max(0, int(std::ceil((LevelMaker::SurfaceAt(plan, at) + below - top) * ShotZoom)));
            };
            int holes = 0;
            for (int col = 0; col < BundleDevice::Width; ++col)
                for (int row = rowUnder(col, 16); row < BundleDevice::Height; ++row) holes += IsMagenta(PixelAt(pixels, col, row));
            EXPECT_EQ(holes, 0);
            EXPECT_EQ(VerticalSeams(pixels, [&](int col) { return rowUnder(col, N::SurfaceStripHeight); }, 12), 0);
        }
    }
}

// The far scenery's ridges (the hills and the mountains behind them) of a level of each world and of world 1's
// level list, drawn alone: wherever two of their pictures meet, nothing stands straight up (their sides were
// outlined). A view is two picture widths wide, so each shows at least one meeting.
TEST(LevelShotTest, TheFarRidgesJoinWithoutAnEdge) {
    BundleDevice device;
    std::vector<std::string> paths{std::string(N::LevelPathPrefix) + N::LevelListScene("1")};
    for (const auto& [world, level] : GroundLevels) paths.push_back(N::LevelPath(world, level));
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        LevelScene scene(device.cache.get(), path);
        for (const float depth : {3.0f, 7.0f})
            for (const float x : {1000.0f, 1700.0f}) {
                SCOPED_TRACE(testing::Message() << "depth " << depth << " at " << x);
                const auto pixels = DrawDepth(device, scene, depth, Vector2(x * depth, 470.0f));
                EXPECT_EQ(VerticalSeams(pixels, [](int) { return 0; }, 60), 0);
            }
    }
}

// The menu screens scroll their scene: the title and the level lists on to where they start again, the
// information view on to where it rests. At the far end of each, the camera looking as far ahead as a menu's
// camera does, every depth that stands on the ground (the ground, the hills, the mountains) still fills the lower
// half of the widest view a device has (here 2048 x 1536 units): the scene does not run out before its scroll.
TEST(LevelShotTest, AMenuScenesGroundOutlastsItsScroll) {
    namespace Screens = ZellCore::Screens;
    BundleDevice device;
    // The look-ahead of the widest device's menu camera at full speed.
    const int model = Quenby::Platform::DeviceInfo::ModelIndex;
    Quenby::Platform::DeviceInfo::ModelIndex = 5;
    const float lookAhead = ZellCore::Display::ScreenCamera(1.0f).FullSpeedLookAhead(1.0f);
    Quenby::Platform::DeviceInfo::ModelIndex = model;
    std::vector<std::pair<std::string, float>> scrolls{
        {std::string(N::LevelPathPrefix) + N::TitleScene, Screens::TitleScreen::ScrollWrap},
        {std::string(N::LevelPathPrefix) + N::InfoScene, Screens::InfoScreen::ScrollRest}};
    for (int world = 1; world <= N::WorldCount; ++world)
        scrolls.emplace_back(N::LevelPathPrefix + N::LevelListScene(std::to_string(world)), Screens::SecondaryScreen::ScrollWrap);
    for (const auto& [path, end] : scrolls) {
        SCOPED_TRACE(path);
        LevelScene scene(device.cache.get(), path);
        for (const float depth : {1.0f, 3.0f, 7.0f}) {
            SCOPED_TRACE(depth);
            const auto pixels = DrawDepth(device, scene, depth, Vector2(end + lookAhead, 650.0f));
            int holes = 0;
            for (int row = BundleDevice::Height / 2; row < BundleDevice::Height; ++row)
                for (int col = 0; col < BundleDevice::Width; ++col) holes += IsMagenta(PixelAt(pixels, col, row));
            EXPECT_EQ(holes, 0);
        }
    }
}

// The sun rays of each world's levels (on the depth of the sky's clouds, drawn alone over magenta), seen from
// before the race's start on along the level and from above and below its racing line: wherever they show, they
// fade out without an edge standing straight up (they stopped at their picture's side).
TEST(LevelShotTest, TheSunRaysFadeOutWithoutAnEdge) {
    BundleDevice device;
    constexpr float SkyDepth = 25.0f;
    for (int world = 1; world <= N::WorldCount; ++world) {
        const std::string path = N::LevelPath(world, 1);
        SCOPED_TRACE(path);
        LevelScene scene(device.cache.get(), path);
        for (float x = -1500.0f; x <= 1500.0f; x += 250.0f)
            for (const float y : {-900.0f, -300.0f, 300.0f}) {
                SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
                const auto pixels = DrawDepth(device, scene, SkyDepth, Vector2(x * SkyDepth, y));
                EXPECT_EQ(VerticalSeams(pixels, [](int) { return 0; }, 12), 0);
            }
    }
}

// Every level's ground where its pieces meet, drawn at a pixel a unit: at each pit's side the side is outlined from
// the corner down, the ground ends at the side with nothing hanging over the pit, and no hole shows under the surface
// by the corner; where two ground pieces meet (of one surface or of two) the ground under the surface changes with no
// edge standing up. At both the surface's outline runs on along the surface, over crests and through hollows, with no
// step, bump or notch.
TEST(LevelShotTest, EveryPitSideAndJoinOfGroundPiecesIsFinished) {
    BundleDevice device;
    const std::vector<std::string> paths = AllLevelPaths();
    for (size_t level = 0; level < paths.size(); ++level) {
        SCOPED_TRACE(paths[level]);
        // The start-up backdrop has pictures of its own and no ground dressing.
        if (paths[level] == std::string(N::LevelPathPrefix) + N::BackdropScene) continue;
        LevelScene scene(device.cache.get(), paths[level]);
        // The scenery standing on the ground (trees, bushes, posts, the finish) left out: only the ground's pictures.
        scene.assets->SetIndexByName("Scenery/", Color(0, 0, 0, 0), 1.0f);
        const GroundSurface surface(*scene.terrain);
        // A race level has its gap at least; the menu scenes are all ground.
        const bool race = level < size_t(N::WorldCount * N::LevelsPerWorld);
        EXPECT_GE(std::count_if(surface.joins.begin(), surface.joins.end(),
                                [](const auto& j) { return j.What != GroundSurface::Join::Kind::Pieces; }),
                  race ? 2 : 0);
        for (const auto& join : surface.joins) {
            const char* what = join.What != GroundSurface::Join::Kind::Pieces ? "pit side" : join.TwoSurfaces ? "surfaces" : "pieces";
            SCOPED_TRACE(testing::Message() << what << " at " << join.X << "," << join.Y);
            EXPECT_EQ(FaultsAt(device, scene, surface, join), JoinFaults{});
        }
    }
}
