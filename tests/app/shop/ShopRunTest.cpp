#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "tests/app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using Quenby::Storage::KeyValueStore;
namespace Keys_ = ZellCore::ProgressKeys;

TEST(ShopRunTest, TitleHubWheelsBoughtWithCoinsDoubleCoinsFromTheStoreAndARestore) {
    const fs::path documents = fs::path(ZELL_RUN_DIR) / "documents_shop";
    // One run of the script, a screenshot at each step's frame; it ends at the last.
    const std::vector<std::pair<const char*, int>> steps = {{"hub", 390}, {"wheels_bought", 490}, {"coins_bought", 670}, {"restored", 800}};
    AppTest::SeedDocuments(documents);
    const auto shots = AppTest::RunSteps(documents, fs::path(ZELL_FIXTURES_DIR) / "app" / "shop-run.txt", steps, ZELL_RUN_DIR, "shop_");
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(steps[i].first);
        ASSERT_EQ(shots[i].PixelWidth, 960);
        ASSERT_EQ(shots[i].PixelHeight, 640);
        EXPECT_TRUE(AppTest::LooksDrawn(shots[i]));
        if (i > 0) { EXPECT_GT(AppTest::DifferingPixels(shots[i - 1], shots[i]), shots[i].Rgba.size() / 4 / 50); }
    }
    // The run bought the second wheel (250 coins less 240) and wears it, and has double coins from the
    // store.
    KeyValueStore::Initialize();
    ZellCore::PlayerProgress::Load();
    EXPECT_TRUE(KeyValueStore::ContainsKey(Keys_::OwnedItemA(1)));
    EXPECT_EQ(ZellCore::PlayerProgress::GetEquippedLookA(), 1);
    EXPECT_EQ(ZellCore::PlayerProgress::GetCoins(), 10);
    EXPECT_TRUE(ZellCore::PlayerProgress::HasDoubleCoins());
}

}  // namespace
