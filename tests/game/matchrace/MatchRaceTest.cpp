// The game launched headless through its delegate on the virtual clock, in a match with a peer the test
// plays over an in-process link: the connecting overlay, then a race of the match, which has no restart, no
// editor and never an edited copy of its level; the match's end mid-race, left in one step; and the two-player
// menu's searches that end, each saying why.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "game/Multiplayer/RacePacket.h"
#include "game/Multiplayer/RaceSession.h"
#include "game/Overlays/XmlLayoutLoader.h"
#include "game/ScreenNames.h"
#include "game/Screens/GameplayScreen.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "game/Screens/Versus/VersusMatchScreens.h"
#include "game/Screens/Versus/VersusMenuScreen.h"
#include "game/UI/RaceHudMarker.h"
#include "game/ZellGame.h"
#include "platform/alerts/AlertView.h"
#include "platform/gameservice/GameService.h"
#include "platform/host/GLView.h"
#include "platform/host/RunLoop.h"
#include "platform/image/ImageDecoder.h"
#include "platform/match/MatchLink.h"
#include "scene/Editor/EditedLevels.h"
#include "scene/Editor/LevelEditor.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "services/GameKit/GCMatchMaker.h"
#include "services/GameKit/GameCenterSession.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "tests/app/ShortCourse.h"
#include "tests/game/HeadlessGameFixture.h"

namespace {

namespace fs = std::filesystem;
using Corbel::Framework::Input::Keys;
using Quenby::APIs::GameKit::GCMatchMaker;
using Quenby::Storage::KeyValueStore;
using ZellCore::Multiplayer::RacePacket;
using ZellCore::Multiplayer::RaceMessageType;
using ZellCore::Multiplayer::RaceSession;
using ZellCore::Screens::GameplayScreen;

class MatchRaceTest : public ZellCore::Testing::HeadlessGameTest {
protected:
    void SetUp() override { SetUpIn(std::nullopt); }
    // The game launched to its title, from the build's bundle or from another.
    void SetUpIn(const std::optional<fs::path>& bundle) {
        OpenHost("match_race");
        if (bundle) fs::current_path(*bundle);
        fs::create_directories(documents);
        Platform::GLView::AfterFiring = [this](Platform::GLView& v) {
            view = &v;
            ++firings;
        };
        GCMatchMaker::Reset();
        ASSERT_NO_FATAL_FAILURE(Launch());
        // The title, once the start-up scene has started the online services.
        const auto atTitle = [&] {
            return !game->StartupScene() && dynamic_cast<ZellCore::Screens::TitleScreen*>(game->CurrentScreen());
        };
        for (int i = 0; i < 1200 && !atTitle(); ++i) Fire();
        ASSERT_TRUE(atTitle());
        KeyValueStore::Set(ZellCore::Screens::TitleScreen::VersusNoticeKey, true);
    }
    void TearDown() override {
        Platform::GLView::AfterFiring = nullptr;
        program.Game.reset();
        GCMatchMaker::Reset();
        GCMatchMaker::SetLinkFactory(nullptr);
        CloseHost();
    }
    // One frame tick of the game view (the match's polling timer runs beside it), or less where an alert comes up and
    // stops the frames; the peer answers what the game sent: it echoes the setup and the pings and acknowledges the
    // latency, and is ready as soon as the game is.
    void Fire(int n = 1) {
        for (int i = 0; i < n; ++i) {
            for (const int64_t frame = firings; firings == frame && !Platform::AlertView::IsShown();)
                ASSERT_TRUE(Platform::RunLoop::Main().RunOne());
            if (!peer) continue;
            for (auto& e : peer->Poll()) {
                if (e.Type != Platform::MatchEvent::Kind::Data) continue;
                const auto p = RacePacket::Decode(e.Bytes.data(), e.Bytes.size());
                if (!p) continue;
                switch (p->MessageType()) {
                case RaceMessageType::Setup: Tell(*p); break;
                case RaceMessageType::Ping: Tell(*p, false); break;
                case RaceMessageType::Latency: Tell(RacePacket::Of(RaceMessageType::LatencyAck)); break;
                case RaceMessageType::Ready: Tell(RacePacket::Of(RaceMessageType::Ready)); break;
                default: break;
                }
                if (peerAlsoAnswers) peerAlsoAnswers(*p);
            }
        }
    }
    void Tell(const RacePacket& p, bool reliable = true) {
        const auto bytes = p.Encode();
        peer->Send(bytes.data(), bytes.size(), reliable);
    }
    // The next search, signed in, meets the peer ("Z": the game hosts).
    void PeerMeetsTheNextSearch() {
        GCMatchMaker::SetLinkFactory([this](std::string&) -> std::unique_ptr<Platform::MatchLink> {
            auto [mine, theirs] = Platform::MakeLoopbackPair(Platform::GameService::Shared().LocalPlayerId(), "Me", "Z", "Peer");
            peer = std::move(theirs);
            return std::move(mine);
        });
        ZellCore::Services::GameCenterSession::SetSignedIn(true);
    }
    // A match from the match-maker view (so the connecting overlay shows); the peer has only level 2 of world 1 open
    // besides the always open ones of the other worlds.
    void StartMatch() {
        PeerMeetsTheNextSearch();
        GCMatchMaker::ShowMatchmakerUI(2);
    }
    void SendHello() {
        RacePacket hello = RacePacket::Of(RaceMessageType::Hello);
        hello.Int1 = RaceSession::Version;
        hello.Int2 = 1 << 1;  // level 2 of world 1
        hello.Int3 = 0;
        Tell(hello);
    }
    GameplayScreen* RaceScreen() { return dynamic_cast<GameplayScreen*>(game->CurrentScreen()); }
    std::vector<uint8_t> LastFrame() {
        fillNextFiring = true;
        Fire();
        fillNextFiring = false;
        if (!view) return {};
        width = view->RenderbufferWidth();
        height = view->RenderbufferHeight();
        auto pixels = view->ReadPixels();
        const std::string out = std::string(ZELL_SCREENSHOT_DIR) + "/match-connecting.png";
        fs::create_directories(fs::path(out).parent_path());
        std::string error;
        EXPECT_TRUE(Platform::WritePng(out, width, height, pixels, &error)) << error;
        return pixels;
    }
    // The terrain pieces' extents, to tell one level's terrain from another's.
    static std::vector<std::pair<float, float>> Terrain(GameplayScreen& race) {
        std::vector<std::pair<float, float>> extents;
        for (const auto& piece : race.GetTerrain().Pieces()) extents.emplace_back(piece->Left, piece->Right);
        return extents;
    }

    std::unique_ptr<Platform::LoopbackLink> peer;
    // What else the peer answers to the game's messages.
    std::function<void(const RacePacket&)> peerAlsoAnswers;
    Platform::GLView* view = nullptr;
    int64_t firings = 0;
    int width = 0, height = 0;
};

TEST_F(MatchRaceTest, TheConnectingOverlayShowsItsPicture) {
    StartMatch();
    for (int i = 0; i < 10 && !RaceSession::OverlayVisible; ++i) Fire();
    ASSERT_TRUE(RaceSession::OverlayVisible);
    Fire(30);  // the title's fade-in is over
    ASSERT_TRUE(RaceSession::OverlayVisible);
    const auto pixels = LastFrame();
    ASSERT_FALSE(pixels.empty());
    // The picture is coloured (its gold heading, its racers); under the dimming nothing is this bright
    // and a text alone would be grey.
    size_t coloured = 0;
    for (int y = height / 4; y < 3 * height / 4; ++y)
        for (int x = width / 4; x < 3 * width / 4; ++x) {
            const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
            coloured += high - low > 80;
        }
    EXPECT_GT(coloured, size_t(width) * height / 100);
}

TEST_F(MatchRaceTest, ARaceOfTheMatchHasNoRestartNoEditorAndTheBundlesLevel) {
    // An edited copy of level 2 of world 1 (here the course of level 3), raced outside a match.
    const fs::path edited = Quenby::Editor::EditedLevels::PathFor("Levels/w1-2");
    fs::create_directories(edited.parent_path());
    fs::copy(fs::path(ZELL_GENERATED_CONTENT) / "Levels/w1-3", edited, fs::copy_options::recursive);
    game->CurrentScreen()->RequestScreen(ZellCore::ScreenNames::Name(ZellCore::ScreenNames::Race), std::string("1 2"));
    for (int i = 0; i < 200 && !RaceScreen(); ++i) Fire();
    ASSERT_NE(RaceScreen(), nullptr);
    const auto editedTerrain = Terrain(*RaceScreen());
    RaceScreen()->RequestScreen(ZellCore::ScreenNames::Name(ZellCore::ScreenNames::Title), std::nullopt);
    for (int i = 0; i < 200 && RaceScreen(); ++i) Fire();

    StartMatch();
    Fire(3);
    SendHello();
    for (int i = 0; i < 1500 && !(RaceScreen() && RaceSession::IsRacing()); ++i) Fire();
    GameplayScreen* race = RaceScreen();
    ASSERT_NE(race, nullptr);
    ASSERT_TRUE(RaceSession::IsRacing());
    EXPECT_EQ(race->Level(), 2);
    EXPECT_NE(Terrain(*race), editedTerrain);  // the bundle's course, the one the peer races

    for (int i = 0; i < 600 && race->GetState() != GameplayScreen::Running; ++i) {
        Fire();
        if (race->StepOverlay().GetEnabled()) Press(Keys::Enter);
    }
    ASSERT_EQ(race->GetState(), GameplayScreen::Running);
    Fire(60);
    const float before = GameplayScreen::RaceClock().GetTime();
    ASSERT_GT(before, 0.5f);
    Press(Keys::Back);  // no restart: the clock runs on
    EXPECT_GT(GameplayScreen::RaceClock().GetTime(), before);
    EXPECT_EQ(race->GetState(), GameplayScreen::Running);
    Press(Keys::E);  // no editor
    EXPECT_FALSE(race->EditorActive());
    EXPECT_FALSE(race->GetEditor().IsEditing());
}

// A search's link that ends it after a few polls, for the reason given: the waiting side's, as two searches meet.
class EndingSearch : public Platform::MatchLink {
public:
    explicit EndingSearch(std::string reason) : reason_(std::move(reason)) {}
    bool Send(const uint8_t*, size_t, bool) override { return false; }
    std::vector<Platform::MatchEvent> Poll() override {
        if (++polls_ != 3) return {};
        Platform::MatchEvent ended;
        ended.Type = Platform::MatchEvent::Kind::Disconnected;
        ended.Reason = reason_;
        return {ended};
    }
    void Leave(const Platform::Parting&) override {}
    bool IsConnected() const override { return false; }

private:
    std::string reason_;
    int polls_ = 0;
};

// Every end of a search on the two-player menu shows its alert, saying why: a quick match whose link ends it as two
// searches meet (the waiting side said nothing within its hello wait), one that cannot start, and the match-maker
// view's search (which answers no callback). Before, the quick match's search only stopped.
TEST_F(MatchRaceTest, EveryEndOfASearchOnTheTwoPlayerMenuSaysWhy) {
    using ZellCore::Screens::VersusMenuScreen;
    ZellCore::Services::GameCenterSession::SetSignedIn(true);
    ASSERT_NO_FATAL_FAILURE(Go(ZellCore::ScreenNames::VersusMenu, std::nullopt));
    ASSERT_NE(dynamic_cast<VersusMenuScreen*>(game->CurrentScreen()), nullptr);
    Fire(30);
    const struct {
        const char* name;
        int x, y;  // the button tapped: quick match, or the match-maker view
        std::string reason;  // the link's; empty: the search cannot start
        std::string shown;
    } cases[] = {
        {"two searches meet and the waiting one says nothing", 96, 96, "the waiting player did not say who it is in time",
         "The waiting player did not say who it is in time."},
        {"the search cannot start", 96, 96, "", "The match address is taken."},
        {"the match-maker view's search ends", 96, 160, "the waiting player is in a match", "The waiting player is in a match."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GCMatchMaker::SetLinkFactory([reason = c.reason](std::string& error) -> std::unique_ptr<Platform::MatchLink> {
            if (reason.empty()) {
                error = "the match address is taken";
                return nullptr;
            }
            return std::make_unique<EndingSearch>(reason);
        });
        auto* menu = dynamic_cast<VersusMenuScreen*>(game->CurrentScreen());
        ASSERT_NE(menu, nullptr);
        Tap(c.x, c.y);
        for (int i = 0; i < 60 && !Platform::AlertView::IsShown(); ++i) Fire();
        ASSERT_TRUE(Platform::AlertView::IsShown()) << "the search ended without a word";
        EXPECT_EQ(Platform::AlertView::Current().Title, VersusMenuScreen::SearchEndedTitle);
        EXPECT_EQ(Platform::AlertView::Current().Message, c.shown);
        EXPECT_EQ(Platform::AlertView::ShownCount(), 1u);
        EXPECT_FALSE(menu->IsSearching());
        EXPECT_FALSE(menu->IsWaiting());
        ASSERT_TRUE(Platform::AlertView::Answer(0));
        Fire(30);
        EXPECT_FALSE(Platform::AlertView::IsShown());  // said once
        EXPECT_EQ(game->CurrentScreen(), menu);
    }
}

// A match's end while a race of it runs, on a short course the racers drive in a few seconds ("plain"; "pit": the
// racer falls out of the race); the game holds Up from the menu on.
class MatchEndTest : public MatchRaceTest {
protected:
    virtual const char* Course() const { return "plain"; }
    void SetUp() override {
        bundle = fs::path(ZELL_RUN_DIR) / ("bundle-" + std::string(Course()) + "-" + std::to_string(::getpid()));
        fs::remove_all(bundle);
        AppTest::LinkOver(ZELL_GENERATED_CONTENT, fs::path(ZELL_SHORT_COURSE) / Course(), bundle);
        // The two-player record lives in the process, not in the Documents: a player new to it.
        ZellCore::PlayerProgress::VersusRating = ZellCore::PlayerProgress::VersusWins = ZellCore::PlayerProgress::VersusLosses = 0;
        SetUpIn(bundle);
        game->SwitchSteps = [this](std::string_view step) {
            if (step == "enter") entered.push_back(ScreenName());
        };
    }
    void TearDown() override {
        Corbel::Framework::Input::Keyboard::SetKeyState(Keys::Up, false);
        if (game) game->SwitchSteps = nullptr;
        MatchRaceTest::TearDown();
        fs::remove_all(bundle);
    }
    std::string ScreenName() const {
        namespace Sc = ZellCore::Screens;
        auto* screen = game->CurrentScreen();
        if (dynamic_cast<Sc::VersusMenuScreen*>(screen)) return "two-player menu";
        if (dynamic_cast<Sc::VersusNoticeScreen*>(screen)) return "notice";
        if (dynamic_cast<Sc::VersusRoundScreen*>(screen)) return "round";
        if (dynamic_cast<Sc::VersusResultScreen*>(screen)) return "series result";
        if (dynamic_cast<GameplayScreen*>(screen)) return "race";
        return "another screen";
    }
    // From the two-player menu's quick match to a race of the match whose racers drive.
    void QuickMatchToTheRace() {
        PeerMeetsTheNextSearch();
        ASSERT_NO_FATAL_FAILURE(Go(ZellCore::ScreenNames::VersusMenu, std::nullopt));
        Corbel::Framework::Input::Keyboard::SetKeyState(Keys::Up, true);
        Tap(96, 96);
        ASSERT_TRUE(peer) << "no search";
        SendHello();
        ASSERT_NO_FATAL_FAILURE(ToTheRace(0));
    }
    // To the race of the round after the rounds played, its racers driving.
    void ToTheRace(int roundsPlayed) {
        const auto racing = [&] {
            return RaceSession::RoundsPlayed == roundsPlayed && RaceScreen() && RaceSession::IsRacing() &&
                   RaceScreen()->GetState() == GameplayScreen::Running;
        };
        for (int i = 0; i < 3000 && !racing(); ++i) Fire();
        ASSERT_TRUE(racing());
        Fire(60);
    }
    // The link lost as the link's time-out loses it: the alert comes up, names the opponent and says why; answered, the
    // game goes to the one screen given and stays there.
    void LinkTimesOutAndOkLeavesFor(const std::string& screen, const char* ending) {
        peer->Drop("the connection timed out");
        for (int i = 0; i < 10 && !Platform::AlertView::IsShown(); ++i) Fire();
        ASSERT_TRUE(Platform::AlertView::IsShown());
        EXPECT_EQ(Platform::AlertView::Current().Title, RaceSession::OpponentName + ZellCore::ZellGame::MatchEndedTitle);
        EXPECT_EQ(Platform::AlertView::Current().Message, std::string("The connection timed out. ") + ending);
        entered.clear();
        ASSERT_TRUE(Platform::AlertView::Answer(0));
        for (int i = 0; i < 120 && entered.empty(); ++i) Fire();
        Fire(20 * 60);  // long past a race's end, a round's countdown and an intermission
        EXPECT_EQ(entered, std::vector<std::string>{screen}) << "the player did not leave the match in one step";
        EXPECT_FALSE(Platform::AlertView::IsShown());
        EXPECT_FALSE(GCMatchMaker::InMatch);
    }
    // The coins in the store's files and the versus boards in the service's file, as a fresh start reads them.
    struct Saved {
        int32_t coins = 0;
        int64_t wins = 0, losses = 0, rating = 0, winReports = 0;
    };
    Saved OnDisk() {
        Saved s;
        Quenby::Storage::KeyValueStore::SaveOrLog("the test's look");
        Quenby::Storage::KeyValueStore::Initialize();
        s.coins = Quenby::Storage::KeyValueStore::GetOr(ZellCore::ProgressKeys::EarnedCoins, int32_t(0));
        Platform::GameService service(documents.string(), "");
        const std::string self = service.LocalPlayerId();
        using namespace ZellCore::ProgressKeys;
        s.wins = service.Score(VersusWinsBoard, self).value_or(0);
        s.losses = service.Score(VersusLossesBoard, self).value_or(0);
        s.rating = service.Score(VersusRatingBoard, self).value_or(0);
        s.winReports = service.ScoreReports(VersusWinsBoard) + service.ScoreReports(VersusLossesBoard);
        return s;
    }

    fs::path bundle;
    std::vector<std::string> entered;
};

// The link times out mid-race in round 1 (the other game held still past its time-out): the alert's OK takes the
// player to the two-player menu in one step, and nothing is saved, since the round counts for neither player. Before,
// OK left the player in the race, whose end opened the between-rounds screen waiting for the other for ever.
TEST_F(MatchEndTest, ALinkLostInRoundOneEndsTheMatchAndOkGoesToTheMenuInOneStep) {
    ASSERT_NO_FATAL_FAILURE(QuickMatchToTheRace());
    const Saved before = OnDisk();
    ASSERT_NO_FATAL_FAILURE(LinkTimesOutAndOkLeavesFor("two-player menu", ZellCore::ZellGame::MatchEndedBeforeRound));
    const Saved after = OnDisk();
    EXPECT_EQ(after.coins, before.coins);
    EXPECT_EQ(after.wins + after.losses + after.rating + after.winReports, 0);
}

// Round 1 is this side's (the other game out of the race at its start); the link times out mid-race in round 2. The
// series ends here with round 1: the alert's OK takes the player to its result in one step, with the win, its rating
// and the series' coins saved once; the result screen's leave goes to the two-player menu. Before, OK left the player
// in the dead race until its 180 s ran out.
TEST_F(MatchEndTest, ALinkLostInRoundTwoEndsTheSeriesWithRoundOneAndOkGoesToItsResultInOneStep) {
    peerAlsoAnswers = [this](const RacePacket& p) {
        if (p.MessageType() == RaceMessageType::NextRound) Tell(RacePacket::Of(RaceMessageType::NextRound));
    };
    ASSERT_NO_FATAL_FAILURE(QuickMatchToTheRace());
    Tell(RacePacket::Of(RaceMessageType::Failed));
    const Saved before = OnDisk();
    ASSERT_NO_FATAL_FAILURE(ToTheRace(1));
    ASSERT_EQ(RaceSession::LocalRoundWins, 1);
    ASSERT_NO_FATAL_FAILURE(LinkTimesOutAndOkLeavesFor("series result", ZellCore::ZellGame::MatchEndedInSeries));
    const Saved after = OnDisk();
    EXPECT_EQ(after.wins, 1);
    EXPECT_EQ(after.losses, 0);
    EXPECT_EQ(after.rating, 6);
    EXPECT_EQ(after.winReports, 1);  // once
    EXPECT_GE(RaceSession::SeriesCoinsCredited, ZellCore::Screens::VersusRoundScreen::RoundPrize);
    EXPECT_EQ(after.coins, before.coins + RaceSession::SeriesCoinsCredited);
    auto* result = dynamic_cast<ZellCore::Screens::VersusResultScreen*>(game->CurrentScreen());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->LeftPanel().ShownVerdict(), ZellCore::UI::VersusScorePanel::Verdict::Won);
    entered.clear();
    result->OnLeave(0);
    for (int i = 0; i < 120 && entered.empty(); ++i) Fire();
    EXPECT_EQ(entered, std::vector<std::string>{"two-player menu"});
}

class MatchEndInAPitTest : public MatchEndTest {
protected:
    const char* Course() const override { return "pit"; }
};

// Out of the race (fallen into the pit), the player watches the other racer; the link times out. The alert's OK takes
// the player to the two-player menu in one step: the race screen, which leaves a match's race for the between-rounds
// screen once the match is gone, no longer sends the player there instead, to a card waiting for ever.
TEST_F(MatchEndInAPitTest, ALinkLostWhileThisSideWatchesTheOtherEndsTheMatchAndOkGoesToTheMenuInOneStep) {
    ASSERT_NO_FATAL_FAILURE(QuickMatchToTheRace());
    Corbel::Framework::Input::Keyboard::SetKeyState(Keys::Up, false);  // the racer rolls into the pit
    for (int i = 0; i < 1200 && RaceScreen() && RaceScreen()->GetState() != GameplayScreen::Watching; ++i) Fire();
    ASSERT_NE(RaceScreen(), nullptr);
    ASSERT_EQ(RaceScreen()->GetState(), GameplayScreen::Watching);
    Fire(30);
    ASSERT_NO_FATAL_FAILURE(LinkTimesOutAndOkLeavesFor("two-player menu", ZellCore::ZellGame::MatchEndedBeforeRound));
}

}  // namespace
