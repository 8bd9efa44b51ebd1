#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "tests/app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using Quenby::Storage::KeyValueStore;

// The run searches at an address of its own, so that no other game on this machine answers it.
void RunAt(const fs::path& documents, int frames, const fs::path& png) {
    fs::remove(png);
    const std::string address = "127.0.0.1:" + std::to_string(43000 + ::getpid() % 2000);
    const std::string command = std::string("SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \"") + ZELL_EXECUTABLE +
                                "\" --headless --frames " + std::to_string(frames) + " --documents \"" + documents.string() +
                                "\" --input \"" + ZELL_FIXTURES_DIR + "/app/versus-menu.txt\" --match-address " + address +
                                " --player Tester --screenshot \"" + png.string() + "\" 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

size_t Colours(const Platform::DecodedImage& image) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < image.Rgba.size() && colours.size() < 64; i += 4)
        colours.insert(uint32_t(image.Rgba[i]) << 16 | uint32_t(image.Rgba[i + 1]) << 8 | image.Rgba[i + 2]);
    return colours.size();
}

TEST(VersusScreensRunTest, TitleToTheTwoPlayerMenuASearchAndItsCancel) {
    const fs::path documents = fs::path(ZELL_RUN_DIR) / "documents_versus";
    // Each step is a run of the same script stopped at that frame; its screenshot is kept for the eye.
    const std::pair<const char*, int> steps[] = {{"title", 320}, {"menu", 410}, {"searching", 450}, {"menu_again", 500}};
    std::vector<Platform::DecodedImage> shots;
    for (const auto& [name, frames] : steps) {
        SCOPED_TRACE(name);
        AppTest::SeedDocuments(documents, [] { KeyValueStore::Set(ZellCore::Screens::TitleScreen::VersusNoticeKey, true); });
        const fs::path png = fs::path(ZELL_RUN_DIR) / (std::string("versus_") + name + ".png");
        RunAt(documents, frames, png);
        shots.push_back(AppTest::Decode(png));
        ASSERT_GT(shots.back().Rgba.size(), 0u);
        EXPECT_GE(Colours(shots.back()), 16u);
        if (shots.size() > 1) {
            const auto& before = shots[shots.size() - 2];
            ASSERT_EQ(before.Rgba.size(), shots.back().Rgba.size());
            EXPECT_GT(AppTest::DifferingPixels(before, shots.back()), shots.back().Rgba.size() / 4 / 20);
        }
    }
    // Searching dims the menu; cancelled, the menu is as before.
    EXPECT_LT(AppTest::DifferingPixels(shots[1], shots[3]), shots[1].Rgba.size() / 4 / 20);
}

}  // namespace
