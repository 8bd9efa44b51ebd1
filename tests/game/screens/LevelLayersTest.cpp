// Every screen the game switches to that shows a level holds the layers LevelLayers names for it, in that order, and
// a level no screen loads has none: the list the move of an earlier version's files judges layer files by is the
// screens' own.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/ScreenNames.h"
#include "game/Screens/LevelLayers.h"
#include "game/Screens/Screen.h"
#include "game/ZellGame.h"
#include "tests/game/HeadlessGameFixture.h"

namespace {

namespace Names = ZellCore::ScreenNames;

class LevelLayersTest : public ZellCore::Testing::HeadlessGameTest {
protected:
    void SetUp() override {
        OpenHost("level_layers");
        Launch();
    }
    void TearDown() override { CloseHost(); }
    // The screen of that key, asked for from whatever screen is current, once it has been entered.
    ZellCore::Screens::Screen* Open(int key, std::optional<std::string> argument) {
        for (int i = 0; i < 400 && !game->CurrentScreen(); ++i) Fire();
        const auto* before = game->CurrentScreen();
        if (!before) return nullptr;
        game->CurrentScreen()->RequestScreen(Names::Name(key), std::move(argument));
        for (int i = 0; i < 200 && game->CurrentScreen() == before; ++i) Fire();
        Fire(2);
        return dynamic_cast<ZellCore::Screens::Screen*>(game->CurrentScreen());
    }
};

TEST_F(LevelLayersTest, EachScreensLevelHasTheLayersNamedForItsKind) {
    const std::vector<std::pair<int, std::optional<std::string>>> screens = {
        {Names::Title, std::nullopt},       {Names::WorldSelect, "1"},          {Names::LevelSelect, "1"},
        {Names::LevelSelect, "4"},          {Names::Information, ""},           {Names::Links, std::nullopt},
        {Names::ShopHub, std::nullopt},     {Names::LookShopA, std::nullopt},   {Names::CoinsShop, std::nullopt},
        {Names::CheatsShop, std::nullopt},  {Names::Race, "1 1"},               {Names::Race, "4 15"},
        {Names::EndingStory, std::nullopt}, {Names::VersusMenu, std::nullopt},
    };
    int kinds = 0;
    for (const auto& [key, argument] : screens) {
        SCOPED_TRACE(std::string(Names::Name(key)) + " " + argument.value_or(""));
        ZellCore::Screens::Screen* screen = Open(key, argument);
        ASSERT_NE(screen, nullptr);
        const std::string& loaded = screen->GetLayers().GetLevelName();
        std::vector<std::string> layers;
        if (!loaded.empty())
            for (const auto& layer : screen->GetLayers().Layers()) layers.push_back(layer->GetName());
        const std::string prefix = ZellCore::Screens::Screen::LevelPathPrefix;
        ASSERT_TRUE(loaded.empty() || loaded.rfind(prefix, 0) == 0) << loaded;
        const std::string level = loaded.empty() ? screen->GetLevelPath().substr(prefix.size()) : loaded.substr(prefix.size());
        EXPECT_EQ(layers, ZellCore::Screens::LevelLayers::Of(level)) << level;
        kinds += layers.size() == 2 || layers.size() == 4 || layers.size() == 5;
    }
    EXPECT_GT(kinds, 0);
    // Levels of the bundle that no screen edits: the start-up scene's backdrop.
    EXPECT_TRUE(ZellCore::Screens::LevelLayers::Of("Backdrop").empty());
    EXPECT_TRUE(ZellCore::Screens::LevelLayers::Of("Startup").empty());
}

}  // namespace
