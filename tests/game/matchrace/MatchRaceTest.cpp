// The game in a match with a peer the test plays over an in-process link: the connecting overlay, then a race of the
// match, which has no restart, no editor and never an edited copy of its level; the match's end mid-race, left in one
// step; and the two-player menu's searches that end, each saying why.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/Overlays/XmlLayoutLoader.h"
#include "platform/host/Application.h"
#include "services/GameKit/GCLeaderboard.h"
#include "game/UI/RaceHudMarker.h"
#include "scene/Editor/EditedLevels.h"
#include "scene/Editor/LevelEditor.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "tests/game/matchrace/MatchGameFixture.h"

namespace {

using namespace ZellCore::MatchTesting;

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

// A peer whose samples lie past the finish line from its race's start on, never on the course's first half, and which
// claims its finish in each round before the race has started here: in the countdown before the common start (0.30 s),
// or in the race's intro here, the race clock not yet running (0.30 s, or 1.20 s). The game is the guest (the peer
// hosts and tells a latency of 0.1 s: the countdown lasts 0.2 s). Each claim counts as out, for its samples (a claim's
// coming before the race here began is no fault of it): the game's racer drives home and wins both rounds, and the
// series is saved as won. Before, the claims were credited: both rounds and the series lost, the losses board +1.
TEST_F(MatchEndTest, AFinishWhoseSamplesNeverRacedTheCourseCountsAsOutWheneverItComes) {
    const struct {
        const char* name;
        bool inIntro;
        float claim;
    } cases[] = {
        {"claimed in the countdown before the common start", false, 0.30f},
        {"claimed in the race's intro here", true, 0.30f},
        {"claimed at the end of the race's intro here", true, 1.20f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The peer's race starts with its word of the start (the game's acknowledgement of the latency).
        bool started = false;
        int claims = 0;
        peerAlsoAnswers = [&](const RacePacket& p) {
            if (p.MessageType() == RaceMessageType::LatencyAck) started = true;
            if (p.MessageType() == RaceMessageType::NextRound) Tell(RacePacket::Of(RaceMessageType::NextRound));
        };
        PeerMeetsTheNextSearch("A");
        ASSERT_NO_FATAL_FAILURE(Go(ZellCore::ScreenNames::VersusMenu, std::nullopt));
        Corbel::Framework::Input::Keyboard::SetKeyState(Keys::Up, true);
        Tap(96, 96);
        ASSERT_TRUE(peer) << "no search";
        SendHello();
        float sampled = 0;
        for (int i = 0; i < 6000 && !RaceSession::ResultsApplied; ++i) {
            Fire();
            if (!started) continue;
            // A sample each frame from the start on, past the finish line, its race clock up to the claim.
            sampled = std::min(sampled + 1.0f / 60, c.claim);
            RacePacket sample = RacePacket::Of(RaceMessageType::Sample);
            sample.Float1 = sampled;
            sample.Float2 = 1e4f;
            Tell(sample, false);
            const bool intro = RaceSession::IsRacing() && RaceScreen() && RaceScreen()->GetState() == GameplayScreen::Intro;
            if (c.inIntro ? intro : RaceSession::State == int32_t(ZellCore::Multiplayer::RaceSessionState::WaitingStart)) {
                ASSERT_EQ(GameplayScreen::RaceClock().GetTime(), 0.0f);  // the race clock here not yet running
                RacePacket finished = RacePacket::Of(RaceMessageType::Finished);
                finished.Float1 = c.claim;
                Tell(finished);
                ++claims;
                started = false;
                sampled = 0;
            }
        }
        ASSERT_TRUE(RaceSession::ResultsApplied);
        Fire(30);  // the game service takes the series' reports a moment later
        EXPECT_EQ(claims, 2);
        EXPECT_EQ(RaceSession::LocalRoundWins, 2);
        EXPECT_EQ(RaceSession::RemoteRoundWins, 0);
        const Saved saved = OnDisk();
        EXPECT_EQ(saved.wins, 1);
        EXPECT_EQ(saved.losses, 0);
        EXPECT_EQ(saved.rating, 6);
        EXPECT_FALSE(Platform::AlertView::IsShown());
    }
}

// This side's racer cannot get home (it never thrusts, and stalls on the course's first hill); the other's is home in
// 5 s. At the race's limit this racer is out: its Failed reaches the other game at 180 s of the race, not before, the
// race screen leaves for the round's, the round is the other's, and the series goes on to round 2, no alert saying the
// link is lost. Before, at 180 s both games called the link lost, and the finisher's round counted for nobody.
TEST_F(MatchEndTest, ARacerThatCannotGetHomeIsOutAtTheRacesLimitAndTheRoundIsScored) {
    // The frames from the start (the peer's acknowledgement of the latency, after which the host starts at once) to the
    // Failed's coming.
    std::optional<int64_t> startedAt, outAt;
    peerAlsoAnswers = [&](const RacePacket& p) {
        if (p.MessageType() == RaceMessageType::Latency && !startedAt) startedAt = firings;
        if (p.MessageType() == RaceMessageType::Failed && !outAt) outAt = firings;
        if (p.MessageType() == RaceMessageType::NextRound) Tell(RacePacket::Of(RaceMessageType::NextRound));
    };
    ASSERT_NO_FATAL_FAILURE(QuickMatchToTheRace("Z", false));
    bool home = false;
    for (int i = 0; i < 200 * 60 && !outAt; ++i) {
        // The other racer on this side's race clock, home at 5 s: at the start, then past the finish line.
        const float t = std::min(GameplayScreen::RaceClock().GetTime(), 5.0f);
        if (!home) {
            RacePacket sample = RacePacket::Of(RaceMessageType::Sample);
            sample.Float1 = t;
            sample.Float2 = t < 2.5f ? 0.0f : 1e4f;
            Tell(sample, false);
        }
        if (!home && t >= 5.0f) {
            RacePacket finished = RacePacket::Of(RaceMessageType::Finished);
            finished.Float1 = t;
            Tell(finished);
            home = true;
        }
        ASSERT_FALSE(RaceSession::LocalFinished) << "the racer got home without thrusting";
        Fire();
    }
    ASSERT_TRUE(home);
    ASSERT_TRUE(RaceSession::RemoteFinished);
    ASSERT_TRUE(startedAt);
    ASSERT_TRUE(outAt) << "this racer never went out";
    const double raced = double(*outAt - *startedAt) / 60;
    EXPECT_GE(raced, RaceSession::RaceLimitSeconds);
    EXPECT_LT(raced, RaceSession::RaceLimitSeconds + 0.1);
    entered.clear();
    for (int i = 0; i < 30 * 60 && RaceSession::RoundsPlayed == 0; ++i) Fire();
    EXPECT_EQ(RaceSession::RoundsPlayed, 1);
    EXPECT_TRUE(RaceSession::GetRemoteFlag(0));
    EXPECT_FALSE(RaceSession::GetLocalFlag(0));
    for (int i = 0; i < 30 * 60 && !RaceScreen(); ++i) Fire();
    EXPECT_EQ(entered, (std::vector<std::string>{"round", "race"}));  // the round's screen, then round 2's race
    EXPECT_FALSE(Platform::AlertView::IsShown());
    EXPECT_TRUE(GCMatchMaker::InMatch);
}

// In round 2 at 0-1 (the other home first in round 1) the game goes to the background, or its window is closed (the
// application terminates): the series is left and saved as this player's loss at once, and the other game hears this
// one leave. Gone to the background, the game service has the loss a moment later; closed, the store's files hold its
// report, and the game service has it at the next start. Before, a closed game ended with the series counted nowhere.
TEST_F(MatchEndTest, ASeriesLeftByClosingTheGameOrGoingToTheBackgroundIsTheQuittersLoss) {
    const auto serviceLosses = [this] {
        Platform::GameService service(documents.string(), "");
        return service.Score(ZellCore::ProgressKeys::VersusLossesBoard, service.LocalPlayerId()).value_or(0);
    };
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "the window closed" : "gone to the background");
        TearDown();
        SetUp();
        peerAlsoAnswers = [this](const RacePacket& p) {
            if (p.MessageType() == RaceMessageType::NextRound) Tell(RacePacket::Of(RaceMessageType::NextRound));
        };
        ASSERT_NO_FATAL_FAILURE(QuickMatchToTheRace());
        // The other home at once, on this side's race clock: a sample at the start, one past the finish line.
        RacePacket sample = RacePacket::Of(RaceMessageType::Sample);
        sample.Float1 = GameplayScreen::RaceClock().GetTime() / 2;
        Tell(sample, false);
        sample.Float1 = GameplayScreen::RaceClock().GetTime();
        sample.Float2 = 1e4f;
        Tell(sample, false);
        RacePacket finished = RacePacket::Of(RaceMessageType::Finished);
        finished.Float1 = sample.Float1;
        Tell(finished);
        ASSERT_NO_FATAL_FAILURE(ToTheRace(1));
        ASSERT_EQ(RaceSession::RemoteRoundWins, 1);
        ASSERT_EQ(RaceSession::LocalRoundWins, 0);
        ASSERT_EQ(serviceLosses(), 0);
        if (closed) Platform::Application::Shared().Quit();
        else Platform::Application::Shared().Minimised();
        EXPECT_FALSE(GCMatchMaker::InMatch);
        std::string heard;
        for (auto& e : peer->Poll())
            if (e.Type == Platform::MatchEvent::Kind::Disconnected) heard = e.Reason;
        EXPECT_EQ(heard, "the peer left");
        if (!closed) {
            for (int i = 0; i < 60 && serviceLosses() == 0 && Platform::RunLoop::Main().RunOne(); ++i) {
            }
            EXPECT_EQ(serviceLosses(), 1);
            continue;
        }
        // The store's files hold the report; the next start signs in and the game service has it.
        KeyValueStore::Initialize();
        const auto pending = Quenby::APIs::GameKit::GCLeaderboard::Pending();
        EXPECT_EQ(std::count(pending.begin(), pending.end(), std::pair<int64_t, std::string>{1, ZellCore::ProgressKeys::VersusLossesBoard}), 1);
        program.Game.reset();
        Platform::Application::Shared().Reset();
        Platform::RunLoop::Main().Reset();
        Platform::GameService::ResetShared();
        GCMatchMaker::Reset();
        ASSERT_NO_FATAL_FAILURE(Launch());
        for (int i = 0; i < 1500 && serviceLosses() == 0; ++i) Fire();
        EXPECT_EQ(serviceLosses(), 1);
    }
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
