#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "engine/Input/InputState.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/GameClock.h"
#include "framework/input/KeyboardState.h"
#include "framework/input/TouchPanel.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "game/ScreenNames.h"
#include "game/Screens/Frontend/InfoScreens.h"
#include "game/Screens/Frontend/MenuBackdrop.h"
#include "game/Screens/Frontend/SecondaryScreen.h"
#include "game/Screens/Frontend/WorldSelectScreen.h"
#include "game/UI/InfoPanel.h"
#include "game/UI/ScrollList.h"
#include "tests/engine/display/EngineContentFixture.h"

namespace {

namespace fs = std::filesystem;
using Corbel::Framework::Input::Keyboard;
using Corbel::Framework::Input::Keys;
using Quenby::Storage::KeyValueStore;
using ZellCore::PlayerProgress;
namespace Keys_ = ZellCore::ProgressKeys;

// The screens over a store in a Documents folder of their own; a restart saves the store and reads it back.
class FrontendScreensTest : public EngineTest::EngineContentFixture {
protected:
    void SetUp() override {
        EngineContentFixture::SetUp();
        documents = fs::temp_directory_path() / ("zell-frontend-" + std::to_string(::getpid()));
        fs::remove_all(documents);
        fs::create_directories(documents);
        KeyValueStore::DocumentsPath = documents.string();
        KeyValueStore::Initialize();
        PlayerProgress::Load();
        clock.SetElapsedSeconds(1.0f / 60.0f);
    }
    void TearDown() override {
        fs::remove_all(documents);
        EngineContentFixture::TearDown();
    }
    void Restart() {
        KeyValueStore::Save();
        KeyValueStore::Initialize();
        PlayerProgress::Load();
    }
    fs::path documents;
    Quenby::Utilities::GameClock clock;
};

TEST_F(FrontendScreensTest, ALevelOpensOnceTheOneBeforeItIsFinishedAndStaysOpenAcrossARestart) {
    {
        ZellCore::Screens::SecondaryScreen list(nullptr, std::string("1"));
        EXPECT_FALSE(list.LevelButton(1).IsDisabled());
        for (int level = 2; level <= 15; ++level) EXPECT_TRUE(list.LevelButton(level).IsDisabled()) << level;
        // Level 15 sits in the third row, fifth column (x 0.9, y 0.725 of the screen, as float steps add up).
        EXPECT_NEAR(list.LevelButton(15).Position.X, 480 * 0.9, 1.0);
        EXPECT_NEAR(list.LevelButton(15).Position.Y, 320 * 0.725, 1.0);
        EXPECT_NEAR(list.LevelButton(6).Position.Y, 320 * 0.43, 1.0);
    }
    // Finishing level 1 opens level 2 (the race writes its key, with the stars collected) and rates level 1.
    KeyValueStore::Set(Keys_::LevelScore(1, 2), int32_t(0));
    KeyValueStore::Set(Keys_::LevelScore(1, 1), int32_t(2));
    KeyValueStore::Set(Keys_::LevelRating(1, 1), int32_t(3));
    Restart();
    ZellCore::Screens::SecondaryScreen list(nullptr, std::string("1"));
    EXPECT_FALSE(list.LevelButton(2).IsDisabled());
    EXPECT_TRUE(list.LevelButton(3).IsDisabled());
    EXPECT_EQ(list.LevelButton(1).StarCount(), 2);
    EXPECT_EQ(list.LevelButton(1).IconIndex(), 3);
    EXPECT_EQ(list.LevelButton(2).IconIndex(), -1);
    // Another world's levels are its own.
    ZellCore::Screens::SecondaryScreen second(nullptr, std::string("2"));
    EXPECT_TRUE(second.LevelButton(2).IsDisabled());
}

// A value an older build saved as another kind reads as missing (no stars), with one line logged.
TEST_F(FrontendScreensTest, AStoredLevelValueThatIsNoIntegerReadsAsNoStars) {
    KeyValueStore::Set(Keys_::LevelScore(1, 3), std::string("three"));
    testing::internal::CaptureStderr();
    std::unique_ptr<ZellCore::Screens::SecondaryScreen> list;
    EXPECT_NO_THROW(list = std::make_unique<ZellCore::Screens::SecondaryScreen>(nullptr, std::string("1")));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(Keys_::LevelScore(1, 3)), std::string::npos) << log;
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->LevelButton(3).IsDisabled()) << "the level's key is there: it is open";
}

// Each world's level list scrolls over that world's own background scene.
TEST_F(FrontendScreensTest, EachWorldsLevelListHasABackgroundOfItsOwn) {
    std::set<std::string> paths;
    for (int world = 1; world <= 4; ++world) {
        ZellCore::Screens::SecondaryScreen list(nullptr, std::to_string(world));
        paths.insert(list.GetLevelPath());
        EXPECT_NE(list.GetLevelPath().find(std::to_string(world)), std::string::npos) << list.GetLevelPath();
    }
    EXPECT_EQ(paths.size(), 4u);
}

TEST_F(FrontendScreensTest, AWorldOpensByItsUnlockRuleAndStaysOpenAcrossARestart) {
    using ZellCore::Screens::WorldSelectScreen;
    {
        WorldSelectScreen worlds(nullptr, std::string("1"));
        EXPECT_FALSE(worlds.WorldButton(0).IsDisabled());  // the first world is always open
        for (int i = 1; i < 4; ++i) EXPECT_TRUE(worlds.WorldButton(i).IsDisabled()) << i;
    }
    // Finishing world 1's last level writes world 2's unlock key.
    KeyValueStore::Set(Keys_::WorldUnlocked(2), true);
    Restart();
    WorldSelectScreen worlds(nullptr, std::string("3"));
    EXPECT_FALSE(worlds.WorldButton(1).IsDisabled());
    EXPECT_TRUE(worlds.WorldButton(2).IsDisabled());
    EXPECT_EQ(worlds.Pages().GetCurrentIndex(), 2);  // the argument's world is shown first
}

// A mouse's stroke on the world selection, its button up where the last move ended a frame after it: the
// carousel turns to world 2.
TEST_F(FrontendScreensTest, ASwipeLiftedAFrameAfterItsLastMoveTurnsTheWorlds) {
    using Corbel::Framework::Input::Touch::TouchPanel;
    ZellCore::Screens::WorldSelectScreen worlds(nullptr, std::string("1"));
    Quenby::Input::InputState input(nullptr);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            input.Update(clock);
            worlds.Update(clock, input);
        }
    };
    frames(60);
    ASSERT_EQ(worlds.Pages().GetCurrentIndex(), 0);
    TouchPanel::TouchPressed(1, 300, 160);
    frames(1);
    TouchPanel::TouchMoved(1, 270, 160);
    frames(1);
    TouchPanel::TouchMoved(1, 230, 160);
    frames(1);
    TouchPanel::TouchReleased(1, 230, 160, false);
    frames(60);
    EXPECT_EQ(worlds.Pages().GetCurrentIndex(), 1);
}

TEST_F(FrontendScreensTest, BuyingEveryWorldOpensThemAllAndReopensTheScreenOnItsPage) {
    using ZellCore::Screens::WorldSelectScreen;
    WorldSelectScreen worlds(nullptr, std::string("2"));
    std::function<void(WorldSelectScreen::PurchaseResult)> answer;
    WorldSelectScreen::BuyAllWorlds = [&](auto done) { answer = std::move(done); };
    worlds.OnUnlockAlert(0);  // cancel
    EXPECT_FALSE(answer);
    worlds.OnUnlockAlert(1);
    ASSERT_TRUE(answer);
    answer(WorldSelectScreen::PurchaseResult(-1));  // a failed purchase changes nothing
    EXPECT_FALSE(PlayerProgress::IsWorldUnlocked(3));
    EXPECT_FALSE(worlds.IsRequested());
    answer(std::nullopt);
    for (int w = 1; w <= 4; ++w) EXPECT_TRUE(PlayerProgress::IsWorldUnlocked(w)) << w;
    EXPECT_EQ(worlds.GetNextScreen(), std::string(ZellCore::ScreenNames::Name(ZellCore::ScreenNames::WorldSelect)));
    EXPECT_EQ(worlds.GetArgument(), std::string("2"));
    WorldSelectScreen::BuyAllWorlds = nullptr;
}

TEST_F(FrontendScreensTest, TheInformationScreenHasItsBackButtonOnlyWhenAsked) {
    EXPECT_FALSE(ZellCore::Screens::InfoScreen(nullptr, false).HasBackButton());
    EXPECT_TRUE(ZellCore::Screens::InfoScreen(nullptr, true).HasBackButton());
}

// The start-up scene on the virtual clock.
class MenuBackdropTest : public EngineTest::EngineContentFixture {
protected:
    void SetUp() override {
        EngineContentFixture::SetUp();
        clock.SetElapsedSeconds(1.0f / 60.0f);
        input = std::make_unique<Quenby::Input::InputState>(nullptr);
    }
    void TearDown() override {
        Keyboard::SetKeyState(Keys::Enter, false);
        input->Update(clock);
        EngineContentFixture::TearDown();
    }
    void Frame(ZellCore::Screens::MenuBackdrop& scene) {
        input->Update(clock);
        scene.Update(clock, *input);
        ++frames;
    }
    Quenby::Utilities::GameClock clock;
    std::unique_ptr<Quenby::Input::InputState> input;
    std::vector<std::pair<char, int>> cues;
    int frames = 0;
};

TEST_F(MenuBackdropTest, TheParticleCountsFollowThePerformanceFactor) {
    const std::pair<float, std::vector<int>> table[] = {{2.0f, {20, 34, 48, 62, 76}}, {0.5f, {20, 23, 27, 30, 34}},
                                                        {1.0f, {20, 27, 34, 41, 48}}};
    for (const auto& [factor, counts] : table) {
        Quenby::Platform::DeviceInfo::PerformanceFactor = factor;
        ZellCore::Screens::MenuBackdrop scene(nullptr, nullptr);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(scene.ParticleCount(i), counts[size_t(i)]) << factor << " " << i;
    }
    Quenby::Platform::DeviceInfo::PerformanceFactor = 1.0f;
}

TEST_F(MenuBackdropTest, TheTimelineRunsEachCueOnceAtItsTime) {
    ZellCore::Screens::MenuBackdrop scene([&] { cues.emplace_back('s', frames); }, [&] { cues.emplace_back('f', frames); });
    for (int i = 0; i < 400; ++i) Frame(scene);
    // The timer before a frame's step: above 2.5 s on frame 152, above 4.1 s on frame 248.
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0], std::make_pair('s', 151));
    EXPECT_EQ(cues[1], std::make_pair('f', 247));
    EXPECT_TRUE(scene.BurstDone());
    EXPECT_EQ(scene.CameraPosition().X, 0.0f);  // the glide is over
}

TEST_F(MenuBackdropTest, EnterRunsBothCuesAtOnceAndTheTimelineDoesNotRunThemAgain) {
    ZellCore::Screens::MenuBackdrop scene([&] { cues.emplace_back('s', frames); }, [&] { cues.emplace_back('f', frames); });
    Frame(scene);
    Keyboard::SetKeyState(Keys::Enter, true);
    Frame(scene);
    Keyboard::SetKeyState(Keys::Enter, false);
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].first, 's');
    EXPECT_EQ(cues[1].first, 'f');
    for (int i = 0; i < 400; ++i) Frame(scene);
    // Enter again after the timeline: nothing more.
    Keyboard::SetKeyState(Keys::Enter, true);
    Frame(scene);
    EXPECT_EQ(cues.size(), 2u);
}

TEST_F(MenuBackdropTest, TheSplashCrossFadesItsSecondPictureAndEnds) {
    ZellCore::UI::ScrollList splash(1.5f);
    splash.Add(ZellCore::UI::ScrollListEntry(2.5f, "a"));
    splash.Add(ZellCore::UI::ScrollListEntry(4.0f, "b"));
    EXPECT_EQ(splash.Entries()[0].Image().Alpha, 1.0f);  // the first picture shows at once
    int frame = 0, changed = -1, full = -1;
    float early = -1.0f;
    while (splash.IsPlaying() && frame < 1000) {
        splash.Update(clock);
        ++frame;
        if (changed < 0 && splash.Current() == 1) changed = frame;
        if (changed > 0 && frame == changed + 10) early = splash.Entries()[1].Image().Alpha;
        if (full < 0 && splash.Current() == 1 && splash.Entries()[1].Image().Alpha >= 1.0f) full = frame;
    }
    // A little more than 1.0 s in, the second starts fading in, fully visible within 1.5 s; the sequence
    // ends when the second has 1.5 s left.
    EXPECT_EQ(changed, 61);
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 0.5f);
    EXPECT_GT(full, changed + 10);
    EXPECT_LE(full, changed + 91);
    EXPECT_EQ(frame - changed, 151);  // 2.5 s of the second's 4 played, and one frame past
    EXPECT_EQ(splash.Current(), 1);  // the last picture stays
}

TEST(InfoPanelTest, AWorldChoiceOutsideTheFivePicturesShowsTheGeneralOne) {
    using ZellCore::UI::VersusNoticePanel;
    for (int world : {-7, -1, 5, 1000}) EXPECT_EQ(VersusNoticePanel::PictureIndex(world), 0) << world;
    for (int world = 0; world <= 4; ++world) EXPECT_EQ(VersusNoticePanel::PictureIndex(world), world);
}

TEST(InfoPanelTest, TheRecordSitsByTheDisplayScale) {
    using Corbel::Framework::Vector2;
    Quenby::Platform::DeviceInfo::DisplayScale = 2.0f;
    auto phone = ZellCore::UI::MainInfoPanel::RecordOffsets();
    EXPECT_EQ(phone[0], Vector2(67.5f, -35.0f));
    EXPECT_EQ(phone[1], Vector2(67.5f, -12.5f));
    EXPECT_EQ(phone[2], Vector2(67.5f, 10.0f));
    Quenby::Platform::DeviceInfo::DisplayScale = 1.0f;
    auto tablet = ZellCore::UI::MainInfoPanel::RecordOffsets();
    EXPECT_EQ(tablet[0], Vector2(135.0f, -70.0f));
    EXPECT_EQ(tablet[2], Vector2(135.0f, 20.0f));
}

}  // namespace
