#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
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
std::string Options() { return "--match-address 127.0.0.1:" + std::to_string(43000 + ::getpid() % 2000) + " --player Tester"; }

size_t Colours(const Platform::DecodedImage& image) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < image.Rgba.size() && colours.size() < 64; i += 4)
        colours.insert(uint32_t(image.Rgba[i]) << 16 | uint32_t(image.Rgba[i + 1]) << 8 | image.Rgba[i + 2]);
    return colours.size();
}

TEST(VersusScreensRunTest, TitleToTheTwoPlayerMenuASearchAndItsCancel) {
    const fs::path documents = fs::path(ZELL_RUN_DIR) / "documents_versus";
    // One run of the script, a screenshot at each step's frame; it ends at the last.
    const std::vector<std::pair<const char*, int>> steps = {{"title", 320}, {"menu", 410}, {"searching", 450}, {"menu_again", 500}};
    AppTest::SeedDocuments(documents, [] { KeyValueStore::Set(ZellCore::Screens::TitleScreen::VersusNoticeKey, true); });
    const auto shots = AppTest::RunSteps(documents, fs::path(ZELL_FIXTURES_DIR) / "app" / "versus-menu.txt", steps, ZELL_RUN_DIR,
                                         "versus_", Options());
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(steps[i].first);
        ASSERT_GT(shots[i].Rgba.size(), 0u);
        EXPECT_GE(Colours(shots[i]), 16u);
        if (i > 0) {
            ASSERT_EQ(shots[i - 1].Rgba.size(), shots[i].Rgba.size());
            EXPECT_GT(AppTest::DifferingPixels(shots[i - 1], shots[i]), shots[i].Rgba.size() / 4 / 20);
        }
    }
    // Searching dims the menu; cancelled, the menu is as before.
    EXPECT_LT(AppTest::DifferingPixels(shots[1], shots[3]), shots[1].Rgba.size() / 4 / 20);
}

// The two-player menu has no level: the editor's keys (E to open it, Enter, 0 to commit) do nothing there, and
// entering it reads no level file.
TEST(VersusScreensRunTest, TheTwoPlayerMenuHasNoEditorAndLoadsNoLevel) {
    const fs::path documents = fs::path(ZELL_RUN_DIR) / "documents_versus_editor";
    AppTest::SeedDocuments(documents, [] { KeyValueStore::Set(ZellCore::Screens::TitleScreen::VersusNoticeKey, true); });
    const fs::path script = fs::path(ZELL_RUN_DIR) / "versus-editor.txt", log = fs::path(ZELL_RUN_DIR) / "versus-editor.log";
    std::ofstream(script) << "260 key down Enter\n262 key up Enter\n330 touch down 0 312 248\n332 touch up 0 312 248\n"
                             "420 key down E\n422 key up E\n430 key down Enter\n432 key up Enter\n440 key down D0\n442 key up D0\n";
    AppTest::RunGameScript(documents, script, 470, fs::path(ZELL_RUN_DIR) / "versus_editor.png", Options(), log);
    EXPECT_FALSE(fs::exists(documents / "Levels")) << "the editor saved a level of the menu";
    const std::string said = AppTest::ReadText(log);
    EXPECT_EQ(said.find("Levels/_"), std::string::npos) << said;
    EXPECT_EQ(said.find("Levels//"), std::string::npos) << said;
}

}  // namespace
