#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <array>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "services/Progress/ProgressKeys.h"
#include "game/Screens/Frontend/InfoScreens.h"
#include "tests/app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;

using AppTest::Device;
using AppTest::Tap;
const Device Phone{"phone", 480, 320, 2};
const Device Tablet{"tablet", 1024, 768, 1};

// Runs the script (after Enter has cut the start-up scene short, unless told not to) on the device to the
// frame, over a store seeded with `more`; returns the log.
std::string RunLayout(const Device& d, const std::string& name, const std::string& lines, int frames,
                      const std::function<void()>& more = {}, bool skipStartup = true) {
    const fs::path dir = fs::path(ZELL_RUN_DIR);
    const fs::path documents = dir / ("documents_layout_" + name);
    const fs::path script = dir / ("layout_" + name + ".txt");
    const fs::path log = dir / ("layout_" + name + ".log");
    std::ofstream(script) << (skipStartup ? "260 key down Enter\n262 key up Enter\n" : "") << lines;
    AppTest::SeedDocuments(documents, more);
    AppTest::RunGameScript(documents, script, frames, dir / ("layout_" + name + ".png"), std::string("--device ") + d.Name, log);
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Platform::DecodedImage Shot(const std::string& name) { return AppTest::Decode(fs::path(ZELL_RUN_DIR) / ("layout_" + name + ".png")); }

// The colour at a point (in points) of a device's screenshot.
std::array<int, 3> At(const Platform::DecodedImage& shot, const Device& d, double x, double y) {
    return AppTest::RgbAt(shot, int(x * d.PixelsPerPoint), int(y * d.PixelsPerPoint));
}

int Count(const std::string& log, const std::string& part) {
    int n = 0;
    for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
    return n;
}

// The links screen: a tap on each link picture opens its address once, and a tap half way between the
// two columns opens none (the pictures do not overlap).
TEST(FrontendLayoutRunTest, ALinkTapOpensOneAddress) {
    using ZellCore::Screens::LinksScreen;
    for (const Device& d : {Phone, Tablet}) {
        SCOPED_TRACE(d.Name);
        const std::string log = RunLayout(d, std::string("links_") + d.Name,
                                    Tap(d, 330, 0.95, 0.775) + Tap(d, 400, 0.3, 0.35) + Tap(d, 420, 0.5, 0.35) +
                                        Tap(d, 440, 0.7, 0.35) + Tap(d, 460, 0.3, 0.55),
                                    480);
        EXPECT_EQ(Count(log, "open URL "), 3) << log;
        EXPECT_EQ(Count(log, "open URL " + LinksScreen::LinkAddresses[0]), 1);
        EXPECT_EQ(Count(log, "open URL " + LinksScreen::LinkAddresses[1]), 1);
        EXPECT_EQ(Count(log, "open URL " + LinksScreen::LinkAddresses[2]), 1);
    }
}

// The cheats page's first visit: its help alert stops the frames, the last one drawn shows the page.
TEST(FrontendLayoutRunTest, TheCheatHelpIsShownOverThePage) {
    RunLayout(Phone, "cheats", Tap(Phone, 330, 0.85, 0.15) + Tap(Phone, 400, 0.75, 0.375), 520);
    EXPECT_TRUE(AppTest::LooksDrawn(AppTest::Decode(fs::path(ZELL_RUN_DIR) / "layout_cheats.png")));
}

// The world selection: the leaderboard button beside the world's picture is drawn over the picture (its
// purple ball shows above the bars), as is the next arrow.
TEST(FrontendLayoutRunTest, TheLeaderboardButtonShowsOverTheWorldPicture) {
    for (const Device& d : {Phone, Tablet}) {
        SCOPED_TRACE(d.Name);
        RunLayout(d, std::string("worlds_") + d.Name, Tap(d, 330, 0.35, 0.775), 480);
        const auto shot = AppTest::Decode(fs::path(ZELL_RUN_DIR) / (std::string("layout_worlds_") + d.Name + ".png"));
        ASSERT_GT(shot.Rgba.size(), 0u);
        // The button is 96 tablet pixels (48 points on a phone); 30 of them left of its centre and 12 below,
        // beside its bars, is its ball.
        const double unit = d.PixelsPerPoint == 2 ? 0.5 : 1.0;
        const int x = int((0.8 * d.Width - 30 * unit) * d.PixelsPerPoint), y = int((0.5 * d.Height + 12 * unit) * d.PixelsPerPoint);
        const auto [r, g, b] = AppTest::RgbAt(shot, x, y);
        EXPECT_TRUE(b > r && r > g && b - g > 40) << r << " " << g << " " << b;
    }
}

// The level list: a level button's stars stand apart (the gold of the first two stars of level 3 does not
// run together) and its level number shows.
TEST(FrontendLayoutRunTest, ALevelButtonsStarsStandApart) {
    using Quenby::Storage::KeyValueStore;
    namespace Keys = ZellCore::ProgressKeys;
    auto stars = [] {
        for (int level = 1; level <= 3; ++level) KeyValueStore::Set(Keys::LevelScore(1, level), int32_t(level));
        KeyValueStore::Set(Keys::LevelScore(1, 4), int32_t(0));
    };
    for (const Device& d : {Phone, Tablet}) {
        SCOPED_TRACE(d.Name);
        RunLayout(d, std::string("levels_") + d.Name, Tap(d, 330, 0.35, 0.775) + Tap(d, 400, 0.5, 0.45), 470, stars);
        const auto shot = Shot(std::string("levels_") + d.Name);
        ASSERT_GT(shot.Rgba.size(), 0u);
        // Level 3's button at (0.5, 0.135) of the screen; its stars from (-70, 40) / scale, 35 / scale apart,
        // 30 / scale wide: half way between the first two, at the stars' middle height.
        const double s = d.PixelsPerPoint;
        const auto c = At(shot, d, 0.5 * d.Width - 37.5 / s, 0.135 * d.Height + 55 / s);
        const bool gold = c[0] > 200 && c[1] > 140 && c[2] < 110;
        EXPECT_FALSE(gold) << c[0] << " " << c[1] << " " << c[2];
    }
}

// The start-up scene before its burst: its placed art round the logo, not a near-white screen.
TEST(FrontendLayoutRunTest, TheStartupSceneShowsItsArt) {
    for (const Device& d : {Phone, Tablet}) {
        SCOPED_TRACE(d.Name);
        RunLayout(d, std::string("startup_") + d.Name, "", 350, {}, false);
        EXPECT_TRUE(AppTest::LooksDrawn(Shot(std::string("startup_") + d.Name)));
    }
}

// The introduction story: once its second page has faded in, the first page's caption (a wide box across the
// middle of the screen) is covered whole, not left showing round a smaller picture: along the middle rows
// hardly a pixel is as it was on the first page.
TEST(FrontendLayoutRunTest, TheStorysSecondPageCoversTheFirstCaption) {
    using Quenby::Storage::KeyValueStore;
    for (const Device& d : {Phone, Tablet}) {
        SCOPED_TRACE(d.Name);
        const fs::path dir = fs::path(ZELL_RUN_DIR), documents = dir / (std::string("documents_story_") + d.Name);
        const fs::path script = dir / (std::string("story_") + d.Name + ".txt");
        std::ofstream(script) << "260 key down Enter\n262 key up Enter\n" << Tap(d, 330, 0.35, 0.775);
        AppTest::SeedDocuments(documents, [] { KeyValueStore::Remove(ZellCore::Screens::TitleScreen::FirstPlayKey); });
        const auto shots = AppTest::RunSteps(documents, script, {{"first", 420}, {"second", 805}}, dir,
                                             std::string("story_") + d.Name + "_", std::string("--device ") + d.Name);
        ASSERT_EQ(shots[0].Rgba.size(), shots[1].Rgba.size());
        size_t same = 0, all = 0;
        for (double y = 0.47; y <= 0.53; y += 0.01)
            for (double x = 0.15; x <= 0.85; x += 0.005, ++all)
                if (At(shots[0], d, x * d.Width, y * d.Height) == At(shots[1], d, x * d.Width, y * d.Height)) ++same;
        EXPECT_LT(same, all / 20) << same << " of " << all;
    }
}

// The start-up scene at frame 300, in its glide: along the screen's lower edge its hills run all across, with
// no seam where two of their pictures meet (a column where many of those rows change colour at once), and the
// outline along the far band's top bends smoothly all the way (where two pictures met it stepped by a pixel):
// its middle, found in each column under the white sky, moves from column to column by nearly the same as
// from the one before.
TEST(FrontendLayoutRunTest, TheStartupHillsJoinWithoutASeam) {
    for (const Device& d : {Phone, Tablet}) {
        SCOPED_TRACE(d.Name);
        RunLayout(d, std::string("hills_") + d.Name, "", 300, {}, false);
        const auto shot = Shot(std::string("hills_") + d.Name);
        ASSERT_GT(shot.Rgba.size(), 0u);
        const int w = shot.PixelWidth, h = shot.PixelHeight, top = h * 17 / 20;  // below the racer
        auto pixel = [&](int x, int y) { return AppTest::RgbAt(shot, x, y); };
        int blank = 0, seams = 0;
        for (int x = 0; x < w; ++x) {
            const auto c = pixel(x, h - 1);
            if (c[0] > 235 && c[1] > 235 && c[2] > 235) ++blank;
            if (x + 1 == w) continue;
            int changed = 0;
            for (int y = top; y < h; ++y) {
                const auto a = pixel(x, y), b = pixel(x + 1, y);
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60) ++changed;
            }
            if (changed > (h - top) / 4) ++seams;
        }
        EXPECT_EQ(blank, 0);
        EXPECT_EQ(seams, 0);
        // How much of the outline's dark a pixel holds: 1 for the outline, 0 for the sky and the bands below it.
        auto dark = [&](int x, int y) {
            const auto c = pixel(x, y);
            return std::clamp((170.0 - (c[0] + c[1] + c[2]) / 3.0) / (170.0 - 42.0), 0.0, 1.0);
        };
        std::vector<double> middle(size_t(w), -1);  // -1: no outline under sky found
        for (int x = 0; x < w; ++x) {
            int y = h * 6 / 10;
            while (y < h && dark(x, y) <= 0.5) ++y;
            const int from = y - 2;
            bool sky = from >= 3;
            for (int k = from - 3; sky && k < from; ++k) sky = std::min({pixel(x, k)[0], pixel(x, k)[1], pixel(x, k)[2]}) > 225;
            if (y >= h || !sky) continue;
            double weight = 0, sum = 0;
            for (y = from; y < h && (y <= from + 2 || dark(x, y) > 0.02); ++y) {
                weight += dark(x, y);
                sum += dark(x, y) * y;
            }
            if (y - from <= 14) middle[size_t(x)] = sum / weight;
        }
        int kinks = 0, traced = 0;
        for (int x = 1; x + 1 < w; ++x) {
            const double a = middle[size_t(x - 1)], b = middle[size_t(x)], c = middle[size_t(x + 1)];
            if (a < 0 || b < 0 || c < 0) continue;
            ++traced;
            if (std::abs(c - 2 * b + a) > 0.5) ++kinks;
        }
        EXPECT_GT(traced, w / 2);
        EXPECT_EQ(kinks, 0);
    }
}

}  // namespace
