#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Display/ScreenFader.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/GameClock.h"
#include "framework/host/CorbelTouchGameView.h"
#include "framework/host/Game.h"
#include "framework/host/GraphicsDeviceManager.h"
#include "framework/input/KeyboardState.h"
#include "engine/UI/ToastQueue.h"
#include "game/Multiplayer/RaceSession.h"
#include "game/ScreenNames.h"
#include "game/Screens/Frontend/ListScreens.h"
#include "game/Screens/Frontend/MenuBackdrop.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "game/Screens/GameplayScreen.h"
#include "services/Alerts/QBAlert.h"
#include "game/ZellGame.h"
#include "platform/alerts/AlertView.h"
#include "platform/host/Application.h"
#include "platform/host/RunLoop.h"
#include "tests/game/HeadlessGameFixture.h"

namespace {

namespace fs = std::filesystem;
using Quenby::Storage::KeyValueStore;
using ZellCore::ZellGame;

// The game launched headless through its delegate on the virtual clock; each Fire is one frame tick.
class GameSwitchTest : public ZellCore::Testing::HeadlessGameTest {
protected:
    void SetUp() override {
        OpenHost("game_switch");
        Launch();
    }
    void TearDown() override { CloseHost(); }
    // Fires until the current screen is a different object, at most n ticks.
    void FireUntilSwitched(int n) {
        const auto* before = game->CurrentScreen();
        for (int i = 0; i < n && game->CurrentScreen() == before; ++i) Fire();
    }
    int Frames() const { return game->Clock->FrameCount(); }
};

TEST_F(GameSwitchTest, ASwitchFadesOutSavesUnloadsBuildsAndFadesIn) {
    std::vector<std::pair<std::string, int>> steps;
    game->SwitchSteps = [&](std::string_view step) { steps.emplace_back(step, Frames()); };
    ASSERT_NE(dynamic_cast<ZellCore::Screens::IntroListScreen*>(game->CurrentScreen()), nullptr);

    // The splash goes on to the start-up scene by itself (no current screen while it runs), which builds
    // the title behind itself and fades into it.
    FireUntilSwitched(300);
    ASSERT_NE(game->StartupScene(), nullptr);
    EXPECT_EQ(game->CurrentScreen(), nullptr);
    FireUntilSwitched(400);
    auto* title = dynamic_cast<ZellCore::Screens::TitleScreen*>(game->CurrentScreen());
    ASSERT_NE(title, nullptr);
    for (int i = 0; i < 200 && game->StartupScene(); ++i) Fire();
    EXPECT_EQ(game->StartupScene(), nullptr);
    EXPECT_EQ(game->CurrentScreen(), title);
    Fire(30);  // the fade-in ends

    steps.clear();
    KeyValueStore::Set("switch-test", int32_t(7));
    ASSERT_TRUE(KeyValueStore::IsDirty());
    title->RequestScreen(ZellCore::ScreenNames::Name(ZellCore::ScreenNames::Race), std::string("1 1"));
    FireUntilSwitched(200);
    ASSERT_NE(dynamic_cast<ZellCore::Screens::GameplayScreen*>(game->CurrentScreen()), nullptr);
    EXPECT_FALSE(KeyValueStore::IsDirty());  // saved at the switch
    EXPECT_TRUE(fs::exists(documents / KeyValueStore::KeyFileName));

    std::vector<std::string> names;
    for (const auto& s : steps) names.push_back(s.first);
    EXPECT_EQ(names, (std::vector<std::string>{"fade out", "save", "build", "unload 2", "enter", "fade in"}));
    // 0.35 s of fade-out at 60 frames a second: the switch comes 22 frames after the fade-out starts (0.33 s, 21).
    const int fadeFrames = steps[1].second - steps[0].second;
    EXPECT_EQ(fadeFrames, 22);
    EXPECT_TRUE(game->Fader().TimerRunning());  // fading in
    Fire(25);
    EXPECT_FALSE(game->Fader().TimerRunning());
}

// The calls the game hands the process-wide toast queue and race session go with it.
TEST_F(GameSwitchTest, TheGameTakesTheCallsItHandedOutWithIt) {
    using ZellCore::Multiplayer::RaceSession;
    // The start-up scene starts the online services on its way to the title.
    for (int i = 0; i < 1200 && !RaceSession::OnStartRace; ++i) Fire();
    ASSERT_TRUE(RaceSession::OnStartRace && RaceSession::OnConnectionLost && ZellCore::UI::ToastQueue::KeepClear);
    program.Game.reset();
    game = nullptr;
    EXPECT_FALSE(RaceSession::OnSetupDone || RaceSession::OnStartRace || RaceSession::OnSeriesOver ||
                 RaceSession::OnConnectionLost || ZellCore::UI::ToastQueue::KeepClear);
}

// Enter in the start-up scene's first frames, while its fade-in still runs: the fade-out waits for the
// fader and then starts, so the title always comes.
TEST_F(GameSwitchTest, EnterDuringTheStartupFadeInStillLeadsToTheTitle) {
    using Corbel::Framework::Input::Keyboard;
    using Corbel::Framework::Input::Keys;
    FireUntilSwitched(300);
    ASSERT_NE(game->StartupScene(), nullptr);
    Fire(2);
    ASSERT_TRUE(game->Fader().TimerRunning());  // the scene is still fading in
    Keyboard::SetKeyState(Keys::Enter, true);
    Fire(2);
    Keyboard::SetKeyState(Keys::Enter, false);
    ASSERT_TRUE(game->StartupScene()->FadeCueDone());
    for (int i = 0; i < 120 && game->StartupScene(); ++i) Fire();
    EXPECT_EQ(game->StartupScene(), nullptr);
    EXPECT_NE(dynamic_cast<ZellCore::Screens::TitleScreen*>(game->CurrentScreen()), nullptr);
}

TEST_F(GameSwitchTest, AScreenWhoseRowSaysSoDropsSharedContentAndAnUnknownNameStays) {
    std::vector<std::string> steps;
    game->SwitchSteps = [&](std::string_view step) { steps.emplace_back(step); };
    auto* screen = game->CurrentScreen();
    screen->RequestScreen(ZellCore::ScreenNames::Name(ZellCore::ScreenNames::Title), std::nullopt);
    FireUntilSwitched(100);
    EXPECT_EQ(steps, (std::vector<std::string>{"fade out", "save", "unload 1", "build", "unload 2", "enter", "fade in"}));

    Fire(30);
    steps.clear();
    screen = game->CurrentScreen();
    screen->RequestScreen("NoSuchScreen", std::nullopt);
    Fire(40);
    EXPECT_EQ(game->CurrentScreen(), screen);
    EXPECT_EQ(steps, (std::vector<std::string>{"fade out", "save", "fade in"}));
}

TEST_F(GameSwitchTest, TheRaceArgumentIsWorldSpaceLevel) {
    auto race = game->CreateScreen(ZellCore::ScreenNames::Race, std::string("2 7"));
    auto* gameplay = dynamic_cast<ZellCore::Screens::GameplayScreen*>(race.get());
    ASSERT_NE(gameplay, nullptr);
    EXPECT_EQ(gameplay->World(), 2);
    EXPECT_EQ(gameplay->Level(), 7);
    EXPECT_THROW(game->CreateScreen(ZellCore::ScreenNames::Race, std::string("27")),
                 Corbel::Framework::IndexOutOfRangeException);
    EXPECT_THROW(game->CreateScreen(ZellCore::ScreenNames::Race, std::nullopt), Corbel::Framework::IndexOutOfRangeException);
    EXPECT_THROW(game->CreateScreen(ZellCore::ScreenNames::Race, std::string("a 1")), Corbel::Framework::FormatException);
    // Every other name but the start-up scene's builds a screen (the fade-out makes that scene itself, and the
    // factory refuses its name); the world screens take a world number.
    EXPECT_THROW(game->CreateScreen(ZellCore::ScreenNames::StartupScene, std::nullopt),
                 Corbel::Framework::ArgumentOutOfRangeException);
    for (int key = 1; key < ZellCore::ScreenNames::Count; ++key) {
        if (key != ZellCore::ScreenNames::Race) {
            EXPECT_NE(game->CreateScreen(key, std::string("1")), nullptr) << key;
        }
    }
}

TEST_F(GameSwitchTest, AnAlertStopsUpdatesUntilItIsAnswered) {
    Fire(5);
    int pressed = -1;
    Quenby::UI::Alerts::QBAlert::ShowWithButton([&](int button) { pressed = button; }, "Title", "Message", "Cancel",
                                                std::string("OK"));
    const int stoppedAt = Frames();
    Fire(10);  // the alert's wait ticks; the game does not
    EXPECT_EQ(Frames(), stoppedAt);
    EXPECT_TRUE(Corbel::Framework::Game::ViewPausedByModal);

    // A trip to the background and back leaves the loop stopped while the alert waits.
    Platform::Application::Shared().Minimised();
    Platform::Application::Shared().Restored();
    Fire(5);
    EXPECT_EQ(Frames(), stoppedAt);

    ASSERT_TRUE(Platform::AlertView::Answer(1));
    EXPECT_EQ(pressed, 1);
    Fire(5);
    EXPECT_GT(Frames(), stoppedAt);
}

TEST_F(GameSwitchTest, ResigningActiveSuspendsScreenUpdatesButNotTheGame) {
    Fire(3);
    Platform::Application::Shared().FocusLost();
    EXPECT_TRUE(game->UpdatesSuspended());
    Platform::Application::Shared().FocusGained();
    EXPECT_FALSE(game->UpdatesSuspended());
}

}  // namespace
