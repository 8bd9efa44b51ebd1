#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/ContentNames.h"
#include "engine/Content/ContentCache.h"
#include "engine/Input/InputState.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/GameClock.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/host/GameTime.h"
#include "framework/input/KeyboardState.h"
#include "game/Characters/CharacterVariantB.h"
#include "game/Characters/PlayerCharacter.h"
#include "game/Characters/RecordedRun.h"
#include "game/Gameplay/FrameTiming.h"
#include "game/Gameplay/TimeCounter.h"
#include "services/Progress/ProgressKeys.h"
#include "game/ScreenNames.h"
#include "game/Screens/GameplayScreen.h"
#include "game/UI/HudPanelB.h"
#include "game/UI/PanelControl.h"
#include "game/ZellGame.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "tests/game/HeadlessGameFixture.h"

namespace {

namespace N = ZellCore::ContentNames;
using Corbel::Framework::Input::Keyboard;
using Corbel::Framework::Input::Keys;
using Quenby::Storage::KeyValueStore;
using ZellCore::Screens::GameplayScreen;

// The game launched headless over the bundle the build makes; one race screen built beside it as the game
// builds it and stepped frame by frame on the virtual clock, its keys pressed through the keyboard.
class RaceScreenTest : public ZellCore::Testing::HeadlessGameTest {
protected:
    void SetUp() override {
        OpenHost("race_screen");
        Launch();
    }
    void TearDown() override {
        Keyboard::SetKeyState(Keys::Back, false);
        screen.reset();
        CloseHost();
    }
    // World 1, level 1, its steps already seen.
    GameplayScreen& Race() {
        KeyValueStore::Set(N::LevelPath(1, 1) + N::StepsSeenSuffix, true);
        screen = game->CreateScreen(ZellCore::ScreenNames::Race, std::string("1") + ZellCore::ScreenNames::ArgumentSeparator + "1");
        race = dynamic_cast<GameplayScreen*>(screen.get());
        EXPECT_NE(race, nullptr);
        game->ContentCache->Unload(Quenby::Content::CachePriority::Screen);
        race->Enter(*game->ContentCache);
        return *race;
    }
    void Frame() {
        time.Advance(Corbel::Framework::TimeSpan(166667));
        clock.Update(time);
        game->Input->Update(clock);
        race->Update(clock, *game->Input);
    }
    // Frames until the race is in the state, at most n; false when it never got there.
    bool FramesUntil(int state, int n) {
        for (int i = 0; i < n; ++i) {
            if (race->GetState() == state) return true;
            Frame();
        }
        return race->GetState() == state;
    }
    void PressBack() {
        Keyboard::SetKeyState(Keys::Back, true);
        Frame();
        Keyboard::SetKeyState(Keys::Back, false);
        Frame();
    }

    std::unique_ptr<Quenby::Screens::Screen> screen;
    GameplayScreen* race = nullptr;
    Quenby::Utilities::GameClock clock;
    Corbel::Framework::GameTime time;
};

// Back while the pause menu is open puts the race back to its start, and the race runs again from there.
TEST_F(RaceScreenTest, BackFromThePauseMenuRestartsARaceThatRunsAgain) {
    GameplayScreen& screen = Race();
    ASSERT_TRUE(FramesUntil(GameplayScreen::Running, 400));
    screen.Pause();
    ASSERT_TRUE(screen.IsPaused());
    ASSERT_TRUE(screen.PauseMenu().IsVisible);
    PressBack();
    EXPECT_FALSE(screen.PauseMenu().IsVisible);
    EXPECT_FALSE(screen.IsPaused());
    EXPECT_EQ(screen.GetState(), GameplayScreen::Intro);
    const float startX = screen.Racer().GetDisplayPosition().X;
    EXPECT_TRUE(FramesUntil(GameplayScreen::Running, 400)) << "the race stays frozen on its intro";
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_GT(screen.Racer().GetDisplayPosition().X, startX + 100.0f);
}

// A restart during a race (Back) starts a new recording: the run being recorded never goes back in time.
TEST_F(RaceScreenTest, ARestartDuringARaceRecordsANewRun) {
    GameplayScreen& screen = Race();
    ASSERT_TRUE(FramesUntil(GameplayScreen::Running, 400));
    for (int i = 0; i < 90; ++i) Frame();
    const auto& samples = screen.GetRecordedRun().Character().LiveSamples;
    ASSERT_FALSE(samples.empty());
    EXPECT_GT(samples.back().GetTime(), 1.0f);
    PressBack();
    EXPECT_FALSE(screen.GetRecordedRun().IsRecording());
    ASSERT_TRUE(FramesUntil(GameplayScreen::Running, 400));
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_TRUE(screen.GetRecordedRun().IsRecording());
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(samples.front().GetTime(), 0.0f);
    EXPECT_LT(samples.back().GetTime(), 1.0f) << "the earlier run's samples are gone";
    for (size_t i = 1; i < samples.size(); ++i) ASSERT_LE(samples[i - 1].GetTime(), samples[i].GetTime()) << i;
}

// A level whose stored best time and rating are of another kind (an older build's) opens, races and
// shows its results panel: they read as no best yet.
TEST_F(RaceScreenTest, ABestTimeStoredAsTextReadsAsNoBestAndTheLevelOpens) {
    KeyValueStore::Set(ZellCore::ProgressKeys::LevelTime(1, 1), std::string("15.5"));
    KeyValueStore::Set(ZellCore::ProgressKeys::LevelRating(1, 1), std::string("4"));
    testing::internal::CaptureStderr();
    GameplayScreen& screen = Race();
    EXPECT_TRUE(FramesUntil(GameplayScreen::Running, 400));
    screen.RaceScore().SetTime(20.0f);
    EXPECT_NO_THROW(screen.ResultsPanel().Show());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(screen.ResultsPanel().BestTimeShown(), 0.0f);
    EXPECT_EQ(screen.ResultsPanel().PreviousRating(), 0);
    EXPECT_NE(log.find(ZellCore::ProgressKeys::LevelTime(1, 1)), std::string::npos) << log;
}

// The results panel counts every collected item with a sound; past the bundle's three item sounds the
// last one repeats, and a missing sound never stops the game.
TEST_F(RaceScreenTest, FourOrMoreItemsAreCountedOnTheResultsPanel) {
    for (int items : {4, 6}) {
        SCOPED_TRACE(items);
        ZellCore::UI::HudPanelB panel(240.0f, 160.0f, nullptr, 1, 1, nullptr, [items] { return items; }, false);
        panel.LoadContent(*game->ContentCache, N::PanelResults);
        panel.Show();
        Quenby::Input::InputState& input = *game->Input;
        for (int i = 0; i < 60 * 8 && panel.ItemsShown() < items; ++i) {
            time.Advance(Corbel::Framework::TimeSpan(166667));
            clock.Update(time);
            input.Update(clock);
            ASSERT_NO_THROW(panel.HandleInput(clock, input));
        }
        EXPECT_EQ(panel.ItemsShown(), items);
    }
}

// The asset layer's anaglyph pass feeds the fill-rate meter with the pixel area of every asset it draws
// (the game's own passes draw through the plain pass; nothing in the game reads the meter).
TEST_F(RaceScreenTest, TheAnaglyphPassFeedsTheFillRateMeter) {
    GameplayScreen& screen = Race();
    for (int i = 0; i < 10; ++i) Frame();
    auto& assets = screen.GetAssetLayer();
    assets.UpdateVisible(1.0f / 60.0f, screen.GetCamera());
    ZellCore::FrameTiming::PixelsDrawn = 0;
    Corbel::Framework::Graphics::SpriteBatch batch(game->GraphicsDevice());
    batch.Begin();
    for (float depth : screen.GetLayers().GetDepths()) assets.DrawDepthAnaglyph(batch, depth);
    batch.End();
    ASSERT_GT(assets.DrawnCount, 0);
    EXPECT_GT(ZellCore::FrameTiming::PixelsDrawn, 0);
    EXPECT_GT(ZellCore::FrameTiming::EndFrame(), 0.0f);
    EXPECT_EQ(ZellCore::FrameTiming::PixelsDrawn, 0);
}

}  // namespace
