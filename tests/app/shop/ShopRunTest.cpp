#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "game/PlayerProgress/PlayerProgress.h"
#include "game/PlayerProgress/ProgressKeys.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "tests/app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using Quenby::Storage::KeyValueStore;
namespace Keys_ = ZellCore::ProgressKeys;

TEST(ShopRunTest, TitleHubWheelsBoughtWithCoinsDoubleCoinsFromTheStoreAndARestore) {
    const fs::path documents = fs::path(ZELL_RUN_DIR) / "documents_shop";
    // Each step is a run of the same script stopped at that frame; its screenshot is kept for the eye.
    const std::pair<const char*, int> steps[] = {{"hub", 390}, {"wheels_bought", 490}, {"coins_bought", 670}, {"restored", 800}};
    std::vector<Platform::DecodedImage> shots;
    for (const auto& [name, frames] : steps) {
        SCOPED_TRACE(name);
        AppTest::SeedDocuments(documents);
        const fs::path png = fs::path(ZELL_RUN_DIR) / (std::string("shop_") + name + ".png");
        AppTest::RunGame(documents, "shop-run.txt", frames, png);
        shots.push_back(AppTest::Decode(png));
        ASSERT_EQ(shots.back().PixelWidth, 960);
        ASSERT_EQ(shots.back().PixelHeight, 640);
        EXPECT_TRUE(AppTest::LooksDrawn(shots.back()));
        if (shots.size() > 1) {
            EXPECT_GT(AppTest::DifferingPixels(shots[shots.size() - 2], shots.back()), shots.back().Rgba.size() / 4 / 50);
        }
    }
    // The last run bought the second wheel (250 coins less 240) and wears it, and has double coins from the
    // store.
    KeyValueStore::Initialize();
    ZellCore::PlayerProgress::Load();
    EXPECT_TRUE(KeyValueStore::ContainsKey(Keys_::OwnedItemA(1)));
    EXPECT_EQ(ZellCore::PlayerProgress::GetEquippedLookA(), 1);
    EXPECT_EQ(ZellCore::PlayerProgress::GetCoins(), 10);
    EXPECT_TRUE(ZellCore::PlayerProgress::HasDoubleCoins());
}

}  // namespace
