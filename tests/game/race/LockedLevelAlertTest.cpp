// The failed panel's next-level button over a locked level: its alert offers the unlock (or, short of
// coins, the coins page) on the cancel button, button 0, as the game orders them. In a window Escape answers
// an alert; on these it presses the decline button, so it never spends and never leaves the race. The key
// goes through the window's own alert handling, as a key press of the window reaches it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "content/ContentNames.h"
#include "engine/Input/InputState.h"
#include "engine/Storage/KeyValueStore.h"
#include "game/Characters/PlayerCharacter.h"
#include "game/ScreenNames.h"
#include "game/Screens/GameplayScreen.h"
#include "game/UI/PanelControl.h"
#include "platform/alerts/AlertView.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "tests/game/HeadlessGameFixture.h"

namespace {

using Platform::AlertView;
using Quenby::Storage::KeyValueStore;
using ZellCore::PlayerProgress;
using ZellCore::Screens::GameplayScreen;

class LockedLevelAlertTest : public ZellCore::Testing::HeadlessGameTest {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override {
        CloseHost();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    // A key press of the window while an alert is shown, taken by the window's turns of the run loop
    // (each turn handles the window's events through the alert).
    static void PressWindowKey(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        for (int turn = 0; turn < 3 && AlertView::IsShown(); ++turn) ASSERT_TRUE(AlertView::PumpWindow(nullptr));
    }
    void Tap(const Quenby::UI::Widget& widget) {
        const auto bounds = widget.GetBoundsAt({0, 0});
        HeadlessGameTest::Tap(bounds.X + bounds.Width / 2, bounds.Y + bounds.Height / 2);
    }
    // The race of world 1 level 1, failed: the racer dropped below the level's lowest ground while running.
    GameplayScreen* FailedRace() {
        KeyValueStore::Set(ZellCore::ContentNames::LevelPath(1, 1) + ZellCore::ContentNames::StepsSeenSuffix, true);
        Go(ZellCore::ScreenNames::Race, std::string("1 1"));
        auto* race = dynamic_cast<GameplayScreen*>(game->CurrentScreen());
        if (!race) return nullptr;
        for (int i = 0; i < 400 && race->GetState() != GameplayScreen::Running; ++i) Fire();
        const float lowest = race->GetTerrain().LowestGround().value_or(0.0f);
        const auto at = race->Racer().GetSimPosition();
        race->Racer().SetPosition({at.X, (lowest + 2000.0f) / 100.0f});
        for (int i = 0; i < 200 && !(race->FailedPanel().IsVisible && race->FailedPanel().IsFadedIn()); ++i) Fire();
        return race;
    }
};

// Both offers on one failed race, the race asked for from the launch's first screen.
TEST_F(LockedLevelAlertTest, EscapeOnTheLockedLevelsOffersNeitherSpendsNorLeaves) {
    struct Case {
        int32_t coins;
        const char* title;
        const char* offer;
    };
    const Case cases[] = {{1000, GameplayScreen::UnlockTitle, GameplayScreen::UnlockButton},
                          {100, GameplayScreen::BuyCoinsTitle, GameplayScreen::BuyCoinsButton}};
    OpenHost("locked_level_alert");
    Launch();
    GameplayScreen* race = FailedRace();
    ASSERT_NE(race, nullptr);
    ASSERT_TRUE(race->FailedPanel().IsVisible);
    ASSERT_FALSE(KeyValueStore::ContainsKey(race->NextLevelKey()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        KeyValueStore::Set(ZellCore::ProgressKeys::EarnedCoins, c.coins);
        Tap(race->FailedPanel().GetWidget(3));
        ASSERT_TRUE(AlertView::IsShown());
        const AlertView::Alert& alert = AlertView::Current();
        EXPECT_EQ(alert.Title, c.title);
        ASSERT_EQ(alert.Buttons.size(), 2u);
        EXPECT_EQ(alert.Buttons[0], c.offer) << "the offer stays the cancel button";
        EXPECT_EQ(alert.Buttons[1], GameplayScreen::DeclineButton);
        PressWindowKey(SDLK_ESCAPE);
        EXPECT_FALSE(AlertView::IsShown());
        Fire(30);
        EXPECT_EQ(PlayerProgress::GetCoins(), c.coins) << "nothing spent";
        EXPECT_FALSE(KeyValueStore::ContainsKey(race->NextLevelKey())) << "the level stays locked";
        EXPECT_EQ(game->CurrentScreen(), race);
        EXPECT_FALSE(race->IsRequested()) << "the race screen stays";
    }
}

}  // namespace
