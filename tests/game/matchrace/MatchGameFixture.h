#pragma once
// The game launched headless through its delegate on the virtual clock, in a match with a peer the test plays over an
// in-process link (MatchRaceTest); and on short courses the level maker writes in place of world 1, level 2 (the only
// level the peer has open), so that a race runs to its end in a few seconds (MatchEndTest: "plain", and "pit", which
// ends in a pit: the racer falls out of the race).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "framework/input/KeyboardState.h"
#include "game/Multiplayer/RacePacket.h"
#include "game/Multiplayer/RaceSession.h"
#include "game/ScreenNames.h"
#include "game/Screens/GameplayScreen.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "game/Screens/Versus/VersusMatchScreens.h"
#include "game/Screens/Versus/VersusMenuScreen.h"
#include "game/ZellGame.h"
#include "platform/alerts/AlertView.h"
#include "platform/gameservice/GameService.h"
#include "platform/host/GLView.h"
#include "platform/host/RunLoop.h"
#include "platform/image/ImageDecoder.h"
#include "platform/match/MatchLink.h"
#include "services/GameKit/GCMatchMaker.h"
#include "services/GameKit/GameCenterSession.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "tests/app/ShortCourse.h"
#include "tests/game/HeadlessGameFixture.h"

namespace ZellCore::MatchTesting {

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
    // stops the frames; the peer answers what the game sent: as the guest it echoes the setup and the pings and
    // acknowledges the latency; as the host (peerHosts) it answers the game's hello with its setup of the one level both
    // have open and tells its latency (PeerLatency) with its Ready; either way it is ready as soon as the game is.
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
                case RaceMessageType::Hello:
                    if (peerHosts) Tell(LevelSetup());
                    break;
                case RaceMessageType::Setup:
                    if (!peerHosts) Tell(*p);
                    break;
                case RaceMessageType::Ping: Tell(*p, false); break;
                case RaceMessageType::Latency: Tell(RacePacket::Of(RaceMessageType::LatencyAck)); break;
                case RaceMessageType::Ready:
                    Tell(RacePacket::Of(RaceMessageType::Ready));
                    if (peerHosts) {
                        RacePacket latency = RacePacket::Of(RaceMessageType::Latency);
                        latency.Float1 = PeerLatency;
                        Tell(latency);
                    }
                    break;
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
    // The next search, signed in, meets the peer ("Z": the game hosts; "A": the peer does).
    void PeerMeetsTheNextSearch(const std::string& id = "Z") {
        peerHosts = id < Platform::GameService::Shared().LocalPlayerId();
        GCMatchMaker::SetLinkFactory([this, id](std::string&) -> std::unique_ptr<Platform::MatchLink> {
            auto [mine, theirs] = Platform::MakeLoopbackPair(Platform::GameService::Shared().LocalPlayerId(), "Me", id, "Peer");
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
    // The host's setup of the peer's one open level, 2 of world 1, for all three races.
    static RacePacket LevelSetup() {
        RacePacket setup = RacePacket::Of(RaceMessageType::Setup);
        setup.Float1 = setup.Float3 = 1;
        setup.Float2 = setup.Float4 = 2;
        setup.Int1 = 1;
        setup.Int2 = 2;
        return setup;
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
    bool peerHosts = false;
    // The latency the peer tells as the host: the game, the guest, starts its race twice that after it.
    static constexpr float PeerLatency = 0.1f;
    // What else the peer answers to the game's messages.
    std::function<void(const RacePacket&)> peerAlsoAnswers;
    Platform::GLView* view = nullptr;
    int64_t firings = 0;
    int width = 0, height = 0;
};

// A match's end while a race of it runs, on a short course the racers drive in a few seconds; the game holds Up from the
// menu on.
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
    // From the two-player menu's quick match to a race of the match whose racers drive (this side's thrusting all the
    // way, unless not).
    void QuickMatchToTheRace(const std::string& peerId = "Z", bool thrust = true) {
        PeerMeetsTheNextSearch(peerId);
        ASSERT_NO_FATAL_FAILURE(Go(ZellCore::ScreenNames::VersusMenu, std::nullopt));
        Corbel::Framework::Input::Keyboard::SetKeyState(Keys::Up, thrust);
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

}  // namespace ZellCore::MatchTesting
