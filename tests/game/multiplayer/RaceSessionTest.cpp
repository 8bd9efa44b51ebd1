#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/game/multiplayer/SessionFixture.h"

namespace ZellCore::Multiplayer::Testing {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// A host's setup: the host's own level, the guest's, the deciding level and whether the guest's is raced first.
RacePacket SetupPacket(float w1, float l1, float w2, float l2, int32_t dw, int32_t dl, int32_t first) {
    RacePacket setup = RacePacket::Of(RaceMessageType::Setup);
    setup.Float1 = w1;
    setup.Float2 = l1;
    setup.Float3 = w2;
    setup.Float4 = l2;
    setup.Int1 = dw;
    setup.Int2 = dl;
    setup.Int3 = first;
    return setup;
}

// Plays the peer through the handshake as guest (the local side hosts) until the session races.
class HostSessionTest : public SessionTest {
protected:
    void ToRacing(const std::function<void()>& withTheStart = nullptr) {
        StartMatch("Z");
        Tell(Hello());
        ASSERT_TRUE(FramesUntil([&] { return Sent(RaceMessageType::Setup).has_value(); }));
        EXPECT_TRUE(RaceSession::IsHost);
        Tell(*Sent(RaceMessageType::Setup));  // the guest's echo
        ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));
        ToRaceStart(withTheStart);
    }
    // The handshake done and both sides' races loaded: the host starts measuring the latency.
    void ToBothReady() {
        StartMatch("Z");
        Tell(Hello());
        ASSERT_TRUE(FramesUntil([&] { return Sent(RaceMessageType::Setup).has_value(); }));
        Tell(*Sent(RaceMessageType::Setup));
        ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));
        RaceSession::SendType3();
        Tell(RacePacket::Of(RaceMessageType::Ready));
    }
    void ToRaceStart(const std::function<void()>& withTheStart = nullptr) {
        RaceStart(withTheStart);
        EXPECT_LT(RaceSession::Latency, 0.5f);  // the latency measured and sent
    }
    void Finish(float local, float remote) {
        if (remote > 0) PeerRaces(remote);
        if (local > 0) RaceSession::SendFinishTime(3, local);
        else RaceSession::SendType8();
        RacePacket p = RacePacket::Of(remote > 0 ? RaceMessageType::Finished : RaceMessageType::Failed);
        p.Float1 = remote;
        Tell(p);
        ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitResults); }));
        RaceSession::SendType10(nullptr);
        Tell(RacePacket::Of(RaceMessageType::NextRound));
        ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::Intermission); }));
    }
};

TEST_F(HostSessionTest, ABestOfThreeSeriesFromHandshakeToRematch) {
    ToRacing();
    EXPECT_EQ(setupDone, 1);
    ASSERT_EQ(started.size(), 1u);
    // The three levels are open levels of both devices, never level 1 of world 1.
    for (const auto& level : {RaceSession::OwnLevel, RaceSession::OpponentLevel, RaceSession::DecidingLevel}) {
        EXPECT_TRUE(RaceSession::IsCommonLevel(level.X - 1, level.Y - 1));
        EXPECT_FALSE(level.X == 1 && level.Y == 1);
    }
    Finish(20.0f, 21.0f);  // won
    EXPECT_TRUE(RaceSession::GetLocalFlag(0));
    ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));
    EXPECT_EQ(started.size(), 2u);
    EXPECT_NE(started[0] == RaceSession::OwnLevel, started[1] == RaceSession::OwnLevel);  // the other level
    ToRaceStart();
    Finish(0.0f, 19.5f);  // crashed: lost
    ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));
    EXPECT_EQ(started.back(), RaceSession::DecidingLevel);  // 1-1: the deciding race
    ToRaceStart();
    Finish(18.0f, 0.0f);
    ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::SeriesOver); }));
    Frame();
    EXPECT_EQ(seriesOver, 1);
    EXPECT_EQ(RaceSession::LocalRoundWins, 2);
    EXPECT_EQ(RaceSession::RemoteRoundWins, 1);
    EXPECT_TRUE(RaceSession::LocalWonSeries);
    EXPECT_EQ(PlayerProgress::VersusRating, 6);  // equal ratings: a won series adds 6
    EXPECT_EQ(PlayerProgress::VersusWins, 1);

    RaceSession::SendType11();
    RaceSession::SendType11();
    Frame();
    EXPECT_EQ(SentCount(RaceMessageType::Rematch), 1);
    fromSession.clear();
    Tell(RacePacket::Of(RaceMessageType::Rematch));
    ASSERT_TRUE(FramesUntil([&] { return Sent(RaceMessageType::Setup).has_value(); }));
    EXPECT_EQ(State(), int32_t(S::Negotiating));
    Tell(*Sent(RaceMessageType::Setup));
    ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::CountingDown); }));
    EXPECT_EQ(RaceSession::RoundsPlayed, 0);  // a new series
    EXPECT_EQ(RaceSession::LocalRoundWins, 0);
}

TEST_F(HostSessionTest, EqualTimesToTheHundredthBothWinAndATieGivesHalfTheChange) {
    ToRacing();
    Finish(20.004f, 19.996f);  // both 20.00
    EXPECT_TRUE(RaceSession::GetLocalFlag(0));
    EXPECT_TRUE(RaceSession::GetRemoteFlag(0));
    ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));
    ToRaceStart();
    Finish(20.0f, 20.0f);  // 2-2 after two races: the deciding one
    ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));
    ToRaceStart();
    Finish(30.0f, 30.0f);  // 3-3: a tie
    ASSERT_TRUE(FramesUntil([&] { return RaceSession::ResultsApplied; }));
    EXPECT_FALSE(RaceSession::LocalWonSeries);
    EXPECT_EQ(PlayerProgress::VersusRating, 3);
    EXPECT_EQ(PlayerProgress::VersusLosses, 0);
}

TEST_F(HostSessionTest, NobodyFinishingEitherRaceIsALostSeries) {
    ToRacing();
    Finish(0.0f, 0.0f);
    ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));
    ToRaceStart();
    Finish(0.0f, 0.0f);
    ASSERT_TRUE(FramesUntil([&] { return RaceSession::ResultsApplied; }));
    EXPECT_EQ(PlayerProgress::VersusRating, 0);
    EXPECT_EQ(PlayerProgress::VersusLosses, 1);
}

// The game resigning active on the series' result screen ends the match, but the series was already counted.
TEST_F(HostSessionTest, LeavingASettledSeriesCountsNothingMore) {
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        PlayerProgress::VersusWins = PlayerProgress::VersusLosses = 0;
        ToRacing();
        Finish(won ? 20.0f : 0.0f, won ? 0.0f : 20.0f);
        ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));
        ToRaceStart();
        Finish(won ? 20.0f : 0.0f, won ? 0.0f : 20.0f);
        ASSERT_TRUE(FramesUntil([&] { return RaceSession::ResultsApplied; }));
        GCMatchMaker::ExpectDisconnect();
        RaceSession::AbandonMatch();
        EXPECT_EQ(PlayerProgress::VersusWins, won ? 1 : 0);
        EXPECT_EQ(PlayerProgress::VersusLosses, won ? 0 : 1);
        EXPECT_FALSE(GCMatchMaker::InMatch);
    }
}

TEST_F(HostSessionTest, TheHostLeavesWhenNoLevelIsOpenOnBothDevices) {
    StartMatch("Z");
    Tell(Hello(0, 0));
    Frames(5);
    EXPECT_EQ(State(), int32_t(S::Idle));
    EXPECT_EQ(lost.size(), 1u);
    EXPECT_FALSE(GCMatchMaker::InMatch);
    EXPECT_FALSE(Sent(RaceMessageType::Setup));
}

TEST_F(HostSessionTest, TheFifteenLevelsAlwaysOpen) {
    StartMatch("Z");
    Tell(Hello());
    Frames(3);
    int cells = 0;
    for (int w = 0; w < 4; ++w)
        for (int l = 0; l < 15; ++l) cells += RaceSession::IsCommonLevel(w, l);
    EXPECT_EQ(cells, 15);  // levels 2-4 of world 1, 1-4 of the others
    EXPECT_FALSE(RaceSession::IsCommonLevel(0, 0));
}

// This side says the connection timed out; the other, which may have been held still meanwhile, is told in its own
// words what happened to it.
TEST_F(HostSessionTest, ATimeOutLeavesTheMatchAndIsReportedOnceAndLogged) {
    StartMatch("Z");  // the peer never says hello
    testing::internal::CaptureStderr();
    Frames(15 * 60 + 10);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(State(), int32_t(S::Idle));
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0], RaceSession::TimeoutReason);
    EXPECT_EQ(partings, std::vector<std::string>{"the other game heard nothing from this one for 15 s and let it go"});
    // This side's log says why its match ended, as the other side's says that this one left.
    EXPECT_NE(log.find("RaceSession: the match ends in state 2 after 15.0 s: " + std::string(RaceSession::TimeoutReason)),
              std::string::npos)
        << log;
    EXPECT_FALSE(GCMatchMaker::InMatch);
    Frames(20 * 60);
    EXPECT_EQ(lost.size(), 1u);
}

// At the race's limit (180 s of the race here) a racer still on the course is out of it: this side's own then (its
// Failed goes out, and not before). The other's outcome is the one it sends at its own limit, on its own clock: a
// finish of it is taken whenever it comes (as the limit passes here, or 10 s later from a race that started 10 s
// later), and it is counted out without one only where its samples show its own clock past the limit, or nothing of
// its race came for the link's time-out after this side's limit (what came by then taken first). The round is scored as any other, by the times that
// came, the link is not called lost, and the series goes on. Before, the race's state ran out of time: the link was
// called lost on both sides and the finisher's round counted for nobody; and a finish at 179 s of a race started 10 s
// later here was counted out at this side's limit, 4.5 s later, though the other side took it.
TEST_F(HostSessionTest, AtTheRacesLimitARacerStillOnTheCourseIsOutAndTheRoundIsScored) {
    enum class Other { RacesThenOutAtItsLimit, RacesNeverSaysOut, Silent, FinishesIn30, FinishIn19ComesAtTheLimit, FinishesIn179TenSecondsLater,
                       SilentFrom170 };
    struct Case {
        const char* name;
        float local;  // this side's finish, on the race's clock here; 0: its racer never gets there
        Other other;
        bool localWins, remoteWins;
    };
    const Case cases[] = {
        {"this side home in 31.63 s, the other stuck, out at its own limit", 31.63f, Other::RacesThenOutAtItsLimit, true, false},
        {"this side home, the other's frames come but never its outcome", 31.63f, Other::RacesNeverSaysOut, true, false},
        {"this side home, the other silent with its link up", 31.63f, Other::Silent, true, false},
        {"this side home, the other silent from 170 s of its race on", 31.63f, Other::SilentFrom170, true, false},
        {"this side stuck, the other home in 30 s", 0, Other::FinishesIn30, false, true},
        {"both stuck: two failures", 0, Other::RacesThenOutAtItsLimit, false, false},
        {"this side home in 20 s, the other's 19 s finish coming as the limit passes", 20.0f, Other::FinishIn19ComesAtTheLimit,
         false, true},
        {"this side stuck, the other, started 10 s later, home in 179 s", 0, Other::FinishesIn179TenSecondsLater, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(ToRacing());
        int opponentOut = 0;
        RaceSession::SetRaceCallbacks([&] { ++opponentOut; }, nullptr);
        clock.SetElapsedSeconds(0.25f);
        fromSession.clear();
        std::optional<float> ownOutAt, theirsOutAt;
        bool told = false;
        for (int frame = 0; frame < 1000 && RaceSession::IsRacing(); ++frame) {
            const float t = RaceSession::StateTimer;
            const bool later = c.other == Other::FinishesIn179TenSecondsLater;
            const float theirs = later ? t - 10 : t;  // the other's race clock
            const bool racing = (c.other == Other::RacesThenOutAtItsLimit && t < RaceSession::RaceLimitSeconds + 0.25f) ||
                                c.other == Other::RacesNeverSaysOut || (c.other == Other::FinishesIn30 && t < 30) ||
                                (c.other == Other::FinishIn19ComesAtTheLimit && t < 19) || (later && theirs < 179) ||
                                (c.other == Other::SilentFrom170 && t < 170);
            RacePacket p = RacePacket::Of(RaceMessageType::Sample);
            p.Float1 = theirs;
            if (racing) Tell(p, false);
            if (!racing && !told && c.other != Other::Silent && c.other != Other::RacesNeverSaysOut && c.other != Other::SilentFrom170 &&
                (c.other != Other::FinishIn19ComesAtTheLimit || t >= RaceSession::RaceLimitSeconds)) {
                told = true;
                RacePacket outcome = RacePacket::Of(c.other == Other::RacesThenOutAtItsLimit ? RaceMessageType::Failed : RaceMessageType::Finished);
                outcome.Float1 = c.other == Other::FinishesIn30 ? 30.0f : later ? 179.0f : 19.0f;
                Tell(outcome);
            }
            if (c.local > 0 && t >= c.local && !RaceSession::LocalFinished) RaceSession::SendFinishTime(3, c.local);
            Frame();
            if (!ownOutAt && Sent(RaceMessageType::Failed)) ownOutAt = t;
            if (!theirsOutAt && opponentOut > 0) theirsOutAt = t;
        }
        ASSERT_EQ(State(), int32_t(S::AwaitResults));
        EXPECT_EQ(ownOutAt.has_value(), c.local == 0);
        if (ownOutAt) {  // this side's racer out in the first frame at the limit, not before
            EXPECT_GE(*ownOutAt, RaceSession::RaceLimitSeconds);
            EXPECT_LT(*ownOutAt, RaceSession::RaceLimitSeconds + 0.25f);
        }
        if (c.other == Other::RacesNeverSaysOut) {  // its sample past the limit
            ASSERT_TRUE(theirsOutAt);
            EXPECT_GT(*theirsOutAt, RaceSession::RaceLimitSeconds);
            EXPECT_LE(*theirsOutAt, RaceSession::RaceLimitSeconds + 0.5f);
        }
        if (c.other == Other::Silent) {  // silent for far longer than the link's time-out: at this side's limit
            ASSERT_TRUE(theirsOutAt);
            EXPECT_GE(*theirsOutAt, RaceSession::RaceLimitSeconds);
            EXPECT_LT(*theirsOutAt, RaceSession::RaceLimitSeconds + 0.25f);
        }
        if (c.other == Other::SilentFrom170) {  // the link's time-out after its last sample
            ASSERT_TRUE(theirsOutAt);
            EXPECT_GE(*theirsOutAt, 170 + RaceSession::SilentRacerSeconds - 0.25f);
            EXPECT_LT(*theirsOutAt, 170 + RaceSession::SilentRacerSeconds + 0.25f);
        }
        RaceSession::SendType10(nullptr);
        Tell(RacePacket::Of(RaceMessageType::NextRound));
        ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::Intermission); }, 10));
        EXPECT_EQ(RaceSession::GetLocalFlag(0), c.localWins);
        EXPECT_EQ(RaceSession::GetRemoteFlag(0), c.remoteWins);
        EXPECT_EQ(RaceSession::RemoteTime,
                  c.remoteWins ? (c.other == Other::FinishesIn30 ? 30.0f : c.other == Other::FinishesIn179TenSecondsLater ? 179.0f : 19.0f) : 0.0f);
        ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));  // the second race
        EXPECT_TRUE(lost.empty());
        EXPECT_TRUE(partings.empty());
        EXPECT_TRUE(GCMatchMaker::InMatch);
    }
}

// The guest is told why: a latency it judges too slow as well (half a second or more), before the host leaves.
TEST_F(HostSessionTest, NoPingAnsweredIsAFailedMeasurement) {
    ASSERT_NO_FATAL_FAILURE(ToBothReady());
    ASSERT_TRUE(FramesUntil([&] { return State() != int32_t(S::AwaitReady) && State() != int32_t(S::Synchronise); }));
    EXPECT_EQ(State(), int32_t(S::Idle));
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0], RaceSession::SlowConnectionReason);
    const auto latency = Sent(RaceMessageType::Latency);
    ASSERT_TRUE(latency);
    EXPECT_GE(latency->Float1, RaceSession::SlowLatency);
    // Its leaving says so too, should the latency not reach the guest.
    EXPECT_EQ(partings, std::vector<std::string>{"the connection is too slow for a race"});
}

// The other game gone (or silent) at any moment of a series under way once both outcomes of round 1 were known here:
// this side ends the series at once with the rounds it has, says why once, and applies the result, the rating and the
// series' coins as at any series' end. Round 1 is won here (20 s against 21 s, 3 coins); scored before this side's
// continue (its round screen) came, it pays that screen's prize too.
TEST_F(HostSessionTest, TheOtherGameGoneWhileASeriesRunsEndsItHereWithItsResultAndCoins) {
    enum class Moment { BeforeOwnContinue, AfterOwnContinue, NeverContinues, Intermission, NextRaceLoading };
    const std::pair<const char*, Moment> cases[] = {
        {"both finished, before this side's continue", Moment::BeforeOwnContinue},
        {"both finished, waiting for the other's continue", Moment::AfterOwnContinue},
        {"the other never continues, the link still up", Moment::NeverContinues},
        {"in the intermission", Moment::Intermission},
        {"the next race loading", Moment::NextRaceLoading},
    };
    for (const auto& [name, moment] : cases) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        const int32_t coins = PlayerProgress::GetCoins();
        ASSERT_NO_FATAL_FAILURE(ToRacing());
        RacePacket finished = RacePacket::Of(RaceMessageType::Finished);
        finished.Float1 = 21.0f;
        switch (moment) {
            case Moment::BeforeOwnContinue:
            case Moment::AfterOwnContinue:
            case Moment::NeverContinues:
                PeerRaces(21.0f);
                RaceSession::SendFinishTime(3, 20.0f);
                Tell(finished);
                ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitResults); }));
                if (moment != Moment::BeforeOwnContinue) RaceSession::SendType10(nullptr);
                if (moment != Moment::NeverContinues) peer->Drop("timed out");
                Frame();
                if (moment == Moment::BeforeOwnContinue) {
                    EXPECT_EQ(State(), int32_t(S::SeriesOver));  // at once, the continue not awaited
                    RaceSession::SendType10(nullptr);
                }
                break;
            case Moment::Intermission:
            case Moment::NextRaceLoading:
                ASSERT_NO_FATAL_FAILURE(Finish(20.0f, 21.0f));
                if (moment == Moment::NextRaceLoading) {
                    ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));
                }
                peer->Drop("timed out");
                break;
        }
        // At once where the link drops; where it holds, within the awaited results' time limit (20 s).
        ASSERT_TRUE(FramesUntil([&] { return RaceSession::ResultsApplied; }, moment == Moment::NeverContinues ? 21 * 60 : 1));
        Frames(60);
        EXPECT_EQ(State(), int32_t(S::SeriesOver));
        EXPECT_FALSE(GCMatchMaker::InMatch);
        EXPECT_EQ(RaceSession::RoundsPlayed, 1);
        EXPECT_EQ(RaceSession::LocalRoundWins, 1);
        EXPECT_EQ(RaceSession::RemoteRoundWins, 0);
        EXPECT_EQ(seriesOver, 1);
        ASSERT_EQ(lost.size(), 1u);
        EXPECT_EQ(lost[0], moment == Moment::NeverContinues ? RaceSession::TimeoutReason : "lost");
        EXPECT_EQ(PlayerProgress::VersusWins, 1);
        EXPECT_EQ(PlayerProgress::VersusRating, 6);
        const int32_t prize = moment == Moment::BeforeOwnContinue ? RaceSession::RoundPrize : 0;
        EXPECT_EQ(PlayerProgress::GetCoins(), coins + 3 + prize);
        EXPECT_EQ(RaceSession::SeriesCoinsCredited, 3 + prize);
    }
}

// The other player gone on purpose (its leaving says so: it closed its game) while a series runs: the series ends here
// with its rounds, and this player, who stayed, is never counted a loss for it: ahead it wins, otherwise nothing is
// counted. A leaver still in the race is out of it where this side's outcome there is known (the race screen is told
// so, as of any racer out). The link lost instead scores as any series' end does (0-0: a loss), whatever its words.
// Before, a series the other player left at 0-0 (or ahead) was this player's loss too.
TEST_F(HostSessionTest, TheOtherPlayerLeavingCostsThePlayerWhoStayedNoLoss) {
    struct Case {
        const char* name;
        float round1Local, round1Remote;  // finishes; 0: out
        bool left;  // the other left; else the link is lost
        bool inRace2;  // it goes in round 2's race after this side's finish, else in the intermission after round 1
        int wins, losses, rating;
        const char* lostFor = "the connection timed out";  // the lost link's reason
    };
    const Case cases[] = {
        {"left at 0-0 after round 1", 0, 0, true, false, 0, 0, 0},
        {"left at 1-0", 20, 0, true, false, 1, 0, 6},
        {"left at 0-1", 0, 20, true, false, 0, 0, 0},
        {"left in round 2, after this side's finish there, at 0-0", 0, 0, true, true, 1, 0, 6},
        {"the link lost at 0-0 after round 1", 0, 0, false, false, 0, 1, 0},
        {"the link lost at 0-0 after round 1, in the words of a leaving", 0, 0, false, false, 0, 1, 0, "the peer left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EndMatchesAsTheGameDoes();
        ASSERT_NO_FATAL_FAILURE(ToRacing());
        ASSERT_NO_FATAL_FAILURE(Finish(c.round1Local, c.round1Remote));
        if (c.inRace2) {
            ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));
            ASSERT_NO_FATAL_FAILURE(ToRaceStart());
            PeerRaces(20.0f);
            RaceSession::SendFinishTime(2, 20.0f);
            Frame();
        }
        int toldOut = 0;
        RaceSession::SetRaceCallbacks([&] { ++toldOut; }, nullptr);
        if (c.left) peer->Disconnect();
        else peer->Drop(c.lostFor);
        Frame();
        RaceSession::SetRaceCallbacks(nullptr, nullptr);
        EXPECT_EQ(toldOut, c.left && c.inRace2 ? 1 : 0);
        EXPECT_EQ(State(), int32_t(S::SeriesOver));
        EXPECT_TRUE(RaceSession::ResultsApplied);
        EXPECT_EQ(RaceSession::RoundsPlayed, c.inRace2 ? 2 : 1);
        EXPECT_EQ(lost, std::vector<std::string>{c.left ? "the peer left" : c.lostFor});
        EXPECT_EQ(PlayerProgress::VersusWins, c.wins);
        EXPECT_EQ(PlayerProgress::VersusLosses, c.losses);
        EXPECT_EQ(PlayerProgress::VersusRating, c.rating);
    }
}

// A series whose last round is scored is settled as scored on this side however the match ends after it: the other
// player leaving, the link lost, or either in the frame the series' end comes here (its result is applied at the next
// frame). The other player is ahead 0-2 or behind 2-0; a leaving in round 2's results, both outcomes in, scores it.
// Before, a loss was "no loss" when the other player left, and the frame the series' end came dropped the series whole.
TEST_F(HostSessionTest, ADecidedSeriesIsSettledAsScoredHoweverTheMatchEndsAfterIt) {
    enum class Moment { RoundTwosResults, Intermission, SeriesOverFrame };
    struct Case {
        const char* name;
        bool won;
        Moment moment;
        bool left;  // the other player leaves; else the link is lost
    };
    const Case cases[] = {
        {"lost, the other leaves in the intermission", false, Moment::Intermission, true},
        {"lost, the other leaves in round 2's results", false, Moment::RoundTwosResults, true},
        {"won, the other leaves in the frame the series' end comes", true, Moment::SeriesOverFrame, true},
        {"lost, the other leaves in the frame the series' end comes", false, Moment::SeriesOverFrame, true},
        {"won, the link lost in the frame the series' end comes", true, Moment::SeriesOverFrame, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EndMatchesAsTheGameDoes();
        const int32_t coins = PlayerProgress::GetCoins();
        const float local = c.won ? 20.0f : 0.0f, remote = c.won ? 0.0f : 20.0f;
        ASSERT_NO_FATAL_FAILURE(ToRacing());
        ASSERT_NO_FATAL_FAILURE(Finish(local, remote));
        ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));
        ASSERT_NO_FATAL_FAILURE(ToRaceStart());
        if (c.moment == Moment::RoundTwosResults) {
            PeerRaces(20.0f);
            RaceSession::SendType8();
            RacePacket finished = RacePacket::Of(RaceMessageType::Finished);
            finished.Float1 = 20.0f;
            Tell(finished);
            ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitResults); }));
            RaceSession::SendType10(nullptr);
        } else {
            ASSERT_NO_FATAL_FAILURE(Finish(local, remote));
            if (c.moment == Moment::SeriesOverFrame) {
                ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::SeriesOver); }));
                ASSERT_FALSE(RaceSession::ResultsApplied);  // at the next frame
            }
        }
        if (c.left) peer->Disconnect();
        else peer->Drop("timed out");
        Frame();
        EXPECT_EQ(State(), int32_t(S::SeriesOver));
        EXPECT_TRUE(RaceSession::ResultsApplied);
        EXPECT_FALSE(RaceSession::OpponentLeftSeries);
        EXPECT_EQ(seriesOver, 1);
        EXPECT_EQ(RaceSession::RoundsPlayed, 2);
        EXPECT_EQ(lost.size(), 1u);
        EXPECT_EQ(PlayerProgress::VersusWins, c.won ? 1 : 0);
        EXPECT_EQ(PlayerProgress::VersusLosses, c.won ? 0 : 1);
        EXPECT_EQ(PlayerProgress::VersusRating, c.won ? 6 : 0);
        EXPECT_EQ(PlayerProgress::GetCoins(), coins + (c.won ? 6 : 0));
    }
}

// This player leaving (the game closed, or resigning active) after a round: a series whose last round is scored, or is
// scored by the leaving (both outcomes of round 2 in, on its results), is settled as scored, its win, rating and coins
// saved; the other side scores it alike. One still undecided is this player's loss, the round under way counting as the
// other side counts it (this player out of it, where the other's outcome is in). Before, every series left before its
// end's frame was a loss.
TEST_F(HostSessionTest, LeavingAfterARoundSettlesADecidedSeriesAsScoredAndAnUndecidedOneAsLost) {
    enum class Moment { Intermission, SeriesOverFrame, RoundTwosResults, RoundTwoRacing };
    struct Case {
        const char* name;
        float round1Local, round1Remote;
        Moment moment;
        float round2Remote;  // the other's outcome of round 2 in (0: out), where this player leaves in it
        int wins, losses, rating;
    };
    const Case cases[] = {
        {"2-0, in the intermission", 20, 0, Moment::Intermission, 0, 1, 0, 6},
        {"2-0, in the frame the series' end comes", 20, 0, Moment::SeriesOverFrame, 0, 1, 0, 6},
        {"0-2, in the intermission", 0, 20, Moment::Intermission, 0, 0, 1, 0},
        {"1-0 and round 2 won, on its results", 20, 0, Moment::RoundTwosResults, 0, 1, 0, 6},
        {"1-0, round 2 raced on, the other out of it", 20, 0, Moment::RoundTwoRacing, -1, 1, 0, 6},
        {"1-0, round 2 raced on, the other's finish in", 20, 0, Moment::RoundTwoRacing, 20, 0, 1, 0},
        {"1-0, round 2 raced on, nothing of the other's in", 20, 0, Moment::RoundTwoRacing, 0, 0, 1, 0},
        {"1-1, in the intermission", 20, 0, Moment::Intermission, 20, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(ToRacing());
        ASSERT_NO_FATAL_FAILURE(Finish(c.round1Local, c.round1Remote));
        ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));
        ASSERT_NO_FATAL_FAILURE(ToRaceStart());
        RacePacket outcome = RacePacket::Of(c.round2Remote > 0 ? RaceMessageType::Finished : RaceMessageType::Failed);
        outcome.Float1 = c.round2Remote;
        switch (c.moment) {
            case Moment::Intermission:
            case Moment::SeriesOverFrame:
                ASSERT_NO_FATAL_FAILURE(Finish(c.round2Remote > 0 ? 0.0f : 20.0f, c.round2Remote));
                if (c.moment == Moment::SeriesOverFrame) {
                    ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::SeriesOver); }));
                    ASSERT_FALSE(RaceSession::ResultsApplied);
                }
                break;
            case Moment::RoundTwosResults:
                PeerRaces(21.0f);
                RaceSession::SendFinishTime(2, 20.0f);
                Tell(outcome);
                ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitResults); }));
                RaceSession::SendType10(nullptr);
                Frame();
                break;
            case Moment::RoundTwoRacing:
                PeerRaces(20.0f);
                if (c.round2Remote != 0) Tell(outcome);
                Frame();
                break;
        }
        GCMatchMaker::ExpectDisconnect();
        RaceSession::AbandonMatch();
        EXPECT_EQ(State(), int32_t(S::Idle));
        EXPECT_EQ(RaceSession::RoundsPlayed, 0);
        EXPECT_FALSE(GCMatchMaker::InMatch);
        EXPECT_EQ(seriesOver, 0);  // this player goes to the menu
        EXPECT_EQ(PlayerProgress::VersusWins, c.wins);
        EXPECT_EQ(PlayerProgress::VersusLosses, c.losses);
        EXPECT_EQ(PlayerProgress::VersusRating, c.rating);
        Frame();
        EXPECT_EQ(partings, std::vector<std::string>{"the peer left"});
    }
}

// The other player's finish (19 s, faster than this side's 20 s) came, and this side's own finish went before the link
// dropped; whatever the link does afterwards, the round is scored by the two times: lost here.
TEST_F(HostSessionTest, AFinishThatCameIsKeptWhateverHappensToTheLinkAfterwards) {
    enum class Moment { DropBeforeOwnContinue, DropAfterOwnContinue, NeverContinues };
    const std::pair<const char*, Moment> cases[] = {
        {"both finished, the link drops before this side's continue", Moment::DropBeforeOwnContinue},
        {"both finished, the link drops after this side's continue", Moment::DropAfterOwnContinue},
        {"the other never continues, the link still up", Moment::NeverContinues},
    };
    for (const auto& [name, moment] : cases) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        const int32_t coins = PlayerProgress::GetCoins();
        ASSERT_NO_FATAL_FAILURE(ToRacing());
        PeerRaces(19.0f);
        RacePacket finished = RacePacket::Of(RaceMessageType::Finished);
        finished.Float1 = 19.0f;
        Tell(finished);
        Frame();
        RaceSession::SendFinishTime(3, 20.0f);
        ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitResults); }));
        if (moment == Moment::DropBeforeOwnContinue) {
            peer->Drop("timed out");
            Frame();
        }
        RaceSession::SendType10(nullptr);
        if (moment == Moment::DropAfterOwnContinue) peer->Drop("timed out");
        ASSERT_TRUE(FramesUntil([&] { return RaceSession::ResultsApplied; }, 26 * 60));
        EXPECT_EQ(RaceSession::RemoteTime, 19.0f);
        EXPECT_EQ(RaceSession::LocalRoundWins, 0);
        EXPECT_EQ(RaceSession::RemoteRoundWins, 1);
        EXPECT_TRUE(RaceSession::GetRemoteFlag(0));
        EXPECT_EQ(PlayerProgress::VersusLosses, 1);
        EXPECT_EQ(PlayerProgress::VersusWins, 0);
        EXPECT_EQ(PlayerProgress::VersusRating, 0);
        EXPECT_EQ(PlayerProgress::GetCoins(), coins + 3);
        EXPECT_EQ(lost.size(), 1u);
    }
}

// A round whose end one side did not hear from the other counts for neither player: the other's outcome never came
// here, or this side's own came only once the link was gone, so that the other cannot hear it. (Each side counting the
// other out of the round it did not see end, both took the series.) The match ends at once, said once, nothing of it
// waiting on: in round 1 it is over with nothing saved; in round 2 the series ends with round 1 (won here, 20 s against
// 21 s with 3 coins) and the coins of this side's races.
TEST_F(HostSessionTest, ARoundWhoseEndOneSideDidNotHearCountsForNeither) {
    enum class Moment { BothRacing, OwnFinish, OwnCrash, TheirFinish, TheirFinishWithTheDrop };
    const std::pair<const char*, Moment> cases[] = {
        {"both still racing", Moment::BothRacing},
        {"this side finished (2 coins) and continued, the other still racing", Moment::OwnFinish},
        {"this side out of the race, the other still racing", Moment::OwnCrash},
        {"the other's finish came, this side still racing", Moment::TheirFinish},
        {"the other's finish and the drop in one poll, this side still racing", Moment::TheirFinishWithTheDrop},
    };
    for (const int round : {1, 2})
        for (const auto& [name, moment] : cases) {
            SCOPED_TRACE("round " + std::to_string(round) + ": " + name);
            TearDown();
            SetUp();
            const int32_t coins = PlayerProgress::GetCoins();
            ASSERT_NO_FATAL_FAILURE(ToRacing());
            if (round == 2) {
                ASSERT_NO_FATAL_FAILURE(Finish(20.0f, 21.0f));
                ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));
                ASSERT_NO_FATAL_FAILURE(ToRaceStart());
            }
            int opponentFailed = 0;
            RaceSession::SetRaceCallbacks([&] { ++opponentFailed; }, nullptr);
            RacePacket finished = RacePacket::Of(RaceMessageType::Finished);
            finished.Float1 = 19.0f;
            int32_t raceCoins = 0;
            switch (moment) {
                case Moment::BothRacing:
                    PeerRaces(5.0f);
                    peer->Drop("timed out");
                    break;
                case Moment::OwnFinish:
                    PeerRaces(20.0f);
                    RaceSession::SendFinishTime(2, 20.0f);
                    raceCoins = 2;
                    RaceSession::SendType10(nullptr);
                    peer->Drop("timed out");
                    break;
                case Moment::OwnCrash:
                    PeerRaces(5.0f);
                    RaceSession::SendType8();
                    peer->Drop("timed out");
                    break;
                case Moment::TheirFinish:
                case Moment::TheirFinishWithTheDrop:
                    PeerRaces(19.0f);
                    Tell(finished);
                    if (moment == Moment::TheirFinish) Frame();
                    peer->Drop("timed out");
                    break;
            }
            Frame();
            ASSERT_EQ(lost.size(), 1u);
            EXPECT_EQ(lost[0], "lost");
            EXPECT_FALSE(GCMatchMaker::InMatch);
            EXPECT_EQ(State(), int32_t(round == 1 ? S::Idle : S::SeriesOver));
            EXPECT_EQ(opponentFailed, 0);  // not counted out
            // Whatever this side does afterwards (its race's end, its continue) changes nothing.
            if (moment == Moment::TheirFinish || moment == Moment::TheirFinishWithTheDrop) RaceSession::SendFinishTime(2, 20.0f);
            RaceSession::SendType10(nullptr);
            Frames(10 * 60);
            EXPECT_EQ(lost.size(), 1u);
            EXPECT_EQ(RaceSession::RoundsPlayed, round - 1);
            EXPECT_EQ(RaceSession::LocalRoundWins, round - 1);
            EXPECT_EQ(RaceSession::RemoteRoundWins, 0);
            EXPECT_EQ(seriesOver, round - 1);
            EXPECT_EQ(PlayerProgress::VersusWins, round - 1);
            EXPECT_EQ(PlayerProgress::VersusLosses, 0);
            EXPECT_EQ(PlayerProgress::VersusRating, round == 2 ? 6 : 0);
            EXPECT_EQ(PlayerProgress::GetCoins(), round == 2 ? coins + 3 + raceCoins : coins);
        }
}

TEST_F(HostSessionTest, SamplesOnlyWhileRacingCheckedAndCapped) {
    StartMatch("Z");
    Tell(Hello());
    RacePacket s = RacePacket::Of(RaceMessageType::Sample);
    s.Float1 = 1;
    Tell(s, false);
    Frames(3);
    EXPECT_FALSE(RaceSession::HasSamples());  // not racing yet
    Tell(*Sent(RaceMessageType::Setup));
    ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));
    ToRaceStart();
    for (float bad : {NaN, Inf, -Inf, 2e6f}) {
        RacePacket b = s;
        b.Float4 = bad;
        Tell(b, false);
    }
    for (int i = 0; i < 300; ++i) {
        s.Float1 = float(i);
        s.Float2 = 1.5f;
        s.Int1 = 5;
        Tell(s, false);
    }
    Frame();
    EXPECT_EQ(RaceSession::Samples.size(), RaceSession::MaxSamples);
    const auto oldest = RaceSession::DequeueSample();
    EXPECT_EQ(oldest.Time, float(300 - RaceSession::MaxSamples));  // the oldest ones went first
    EXPECT_EQ(oldest.Position.X, 1.5f);
    EXPECT_EQ(oldest.StateBits, 5);
}

TEST_F(HostSessionTest, AFinishTimeThatCannotBeRightCountsAsNotFinished) {
    // Raced here for so long, one sample of the peer at that race time (none below 0), then its finish.
    struct Case {
        float raced, sample, finish;
        bool plausible;
    };
    const Case cases[] = {
        {0, -1, 1.0f, false},     // sent as the race starts, before any sample
        {12, -1, 11.0f, false},   // no sample at all
        {12, 10, NaN, false},   {12, 10, Inf, false}, {12, 10, -3.0f, false}, {12, 10, 0.0f, false},
        {12, 10, 500.0f, false},
        {12, 10, 40.0f, false},   // the samples only reach 10 s
        {12, 10, 8.0f, false},    // before the race its own samples showed
        {5, 10, 11.0f, true},     // ahead of the race here, whose clock stood still (a stopped process)
        {12, 10, 11.5f, true},
        // A finish lies at most a quarter second before the last sample, at most 2 s after it.
        {12, 10, 9.74f, false},   {12, 10, 9.76f, true},    {12, 10, 11.99f, true}, {12, 10, 12.01f, false},
        // No race lasts more than 180 s.
        {12, 179, 180.0f, true},  {12, 179, 180.01f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.raced << " " << c.sample << " " << c.finish);
        TearDown();
        SetUp();
        ToRacing();
        clock.SetElapsedSeconds(0.25f);
        FramesUntil([&] { return RaceSession::StateTimer >= c.raced; });
        if (c.sample >= 0) {
            RacePacket s = RacePacket::Of(RaceMessageType::Sample);
            s.Float1 = c.sample;
            Tell(s, false);
        }
        RacePacket f = RacePacket::Of(RaceMessageType::Finished);
        f.Float1 = c.finish;
        Tell(f);
        Frame();
        EXPECT_EQ(RaceSession::RemoteFailed, !c.plausible);
        EXPECT_EQ(RaceSession::RemoteFinished, c.plausible);
        EXPECT_EQ(RaceSession::RemoteTime, c.plausible ? c.finish : 0.0f);
    }
}

// With the course known (the race screen's, x 0 to 100 here), a finish must also have been shown by its samples on both
// halves of it (the finish line's half at x 50). One that was not counts as out of the race, as a failure would: no
// time, the racer out. Without the course, only the times are judged.
TEST_F(HostSessionTest, AFinishWhoseSamplesDoNotShowTheCourseCountsAsOut) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> samples;  // race time, x
        float finish;
        bool taken;
        bool course = true;
    };
    const Case cases[] = {
        {"the race as it was", {{0.5f, 10}, {1.1f, 100}}, 1.1f, true},
        {"a short finish whose samples never left the start", {{0.1f, 0}, {0.3f, 1}}, 0.3f, false},
        {"samples past the finish line from the first", {{0.1f, 1e4f}, {0.3f, 1e4f}}, 0.3f, false},
        {"the samples just past the finish line's half", {{1, 10}, {5, 50.1f}}, 5.0f, true},
        {"just short of it", {{1, 10}, {5, 49.9f}}, 5.0f, false},
        {"the first half never shown", {{1, 50}, {5, 100}}, 5.0f, false},
        {"no course known: the times alone", {{0.1f, 1e4f}, {0.3f, 1e4f}}, 0.3f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.course) RaceSession::SetCourse(RaceSession::Course{0, 100});
        int outs = 0;
        RaceSession::SetRaceCallbacks([&outs] { ++outs; }, nullptr);
        ToRacing();
        for (const auto& [time, x] : c.samples) {
            RacePacket s = RacePacket::Of(RaceMessageType::Sample);
            s.Float1 = time;
            s.Float2 = x;
            Tell(s, false);
        }
        RacePacket f = RacePacket::Of(RaceMessageType::Finished);
        f.Float1 = c.finish;
        Tell(f);
        Frame();
        EXPECT_EQ(RaceSession::RemoteFinished, c.taken);
        EXPECT_EQ(RaceSession::RemoteFailed, !c.taken);
        EXPECT_EQ(RaceSession::RemoteTime, c.taken ? std::round(c.finish * 100) / 100 : 0.0f);
        EXPECT_EQ(outs, c.taken ? 0 : 1);
    }
}

// The same pair of claims, judged on both sides, gives the same round whatever the two race clocks' offset: each side
// here in turn, against the other whose race starts up to 10 s later or sooner (this side held still meanwhile, so that
// the other's race, even its finish, comes before this side's race started, with the start's word). Each racer's own
// time on its own race clock, as it sent it, decides: the faster finish wins (both at the same time to the hundredth),
// a racer out loses to one home. Before, a finish come before the race started here, or shorter than the race seen
// here by more than the start's slack (0.77 s), counted as out, and at 3 s and 10 s apart each side took the round.
TEST_F(HostSessionTest, TheSamePairOfClaimsGivesBothSidesTheSameRoundWhateverTheRaceClocksOffset) {
    constexpr float Out = 0;  // out of the race, its Failed at 3 s of its race
    struct Claims {
        float a, b;
    };
    const Claims pairs[] = {{4.0f, 6.0f}, {6.0f, 4.0f}, {5.0f, 5.0f}, {Out, 4.0f}, {4.0f, Out}, {Out, Out}};
    const float offsets[] = {-10, -3, -0.5f, 0, 0.5f, 3, 10};
    // Rounds won by this side and by the other: this side's claim against the other's, whose race starts `later` s
    // after this side's (its samples go from x 0 to the finish at 100 over its race, one each sixtieth of its clock).
    const auto judge = [this](float own, float theirs, float later) {
        TearDown();
        SetUp();
        RaceSession::SetCourse(RaceSession::Course{0, 100});
        bool theirsSent = false;
        float theirClock = 0;
        const auto peerRacesTo = [&](float until) {
            for (; !theirsSent && theirClock + 1.0f / 60 <= until;) {
                theirClock += 1.0f / 60;
                const bool home = theirs != Out && theirClock >= theirs, out = theirs == Out && theirClock >= 3;
                RacePacket p = RacePacket::Of(home ? RaceMessageType::Finished : out ? RaceMessageType::Failed : RaceMessageType::Sample);
                p.Float1 = home ? theirs : theirClock;
                p.Float2 = 100 * theirClock / (theirs == Out ? 10 : theirs);
                theirsSent = home || out;
                Tell(p, theirsSent);
            }
        };
        // The other's race started sooner: what it sent while this side was held still comes with the start's word.
        ToRacing([&] {
            if (later < 0) peerRacesTo(-later);
        });
        bool ownSent = false;
        for (int frame = 0; frame < 60 * 60 && RaceSession::IsRacing(); ++frame) {
            const float here = RaceSession::StateTimer;
            peerRacesTo(here - later);
            if (!ownSent && (own == Out ? here >= 3 : here >= own)) {
                ownSent = true;
                if (own == Out) RaceSession::SendType8();
                else RaceSession::SendFinishTime(0, own);
            }
            Frame();
        }
        EXPECT_EQ(State(), int32_t(S::AwaitResults));
        RaceSession::SendType10(nullptr);
        Tell(RacePacket::Of(RaceMessageType::NextRound));
        EXPECT_TRUE(FramesUntil([&] { return State() == int32_t(S::Intermission); }, 10));
        return std::pair{RaceSession::GetLocalFlag(0), RaceSession::GetRemoteFlag(0)};
    };
    for (const Claims& c : pairs)
        for (const float later : offsets) {
            SCOPED_TRACE(testing::Message() << "claims " << c.a << " and " << c.b << ", the second's race " << later << " s later");
            const bool aWins = c.a != Out && (c.b == Out || c.a <= c.b), bWins = c.b != Out && (c.a == Out || c.b <= c.a);
            const auto [aHereA, bHereA] = judge(c.a, c.b, later);  // on the first's side
            const auto [bHereB, aHereB] = judge(c.b, c.a, -later);  // on the second's
            EXPECT_EQ(aHereA, aWins);
            EXPECT_EQ(bHereA, bWins);
            EXPECT_EQ(aHereB, aWins);
            EXPECT_EQ(bHereB, bWins);
        }
}

// The latency is the link's: each ping timed from its going to its echo's coming on the link's clock, however long
// the frames take (a quarter second each here, the echo two frames later, the link's clock 10 ms on a frame).
TEST_F(HostSessionTest, TheLatencyIsTimedOnTheLinksClockNotByFrames) {
    ASSERT_NO_FATAL_FAILURE(ToBothReady());
    clock.SetElapsedSeconds(0.25f);
    std::vector<RacePacket> echoes;
    for (int frame = 0; frame < 40 && !Sent(RaceMessageType::Latency); ++frame) {
        sessionLink->SetSeconds(sessionLink->Seconds() + 0.01);
        if (echoes.size() >= 2) {
            Tell(echoes.front(), false);
            echoes.erase(echoes.begin());
        }
        Frame();
        for (auto& p : fromSession)
            if (p.MessageType() == RaceMessageType::Ping) {
                echoes.push_back(p);
                p.Type = -1;
            }
    }
    const auto latency = Sent(RaceMessageType::Latency);
    ASSERT_TRUE(latency);
    EXPECT_NEAR(latency->Float1, 0.01f, 1e-4f);  // a round trip of two frames: 20 ms
}

// A guest held still a few seconds while the latency is measured (the pings meanwhile all echoed at once as it goes
// on) is a stall, not a slow link: echoes that took over a second are not counted, the others time the link. A link
// whose every echo takes longer is still too slow; one just under it is slow but usable.
TEST_F(HostSessionTest, EchoesHeldByAStallDoNotMakeTheLinkTooSlow) {
    struct Case {
        const char* name;
        int stillFrom, stillFrames;  // the guest holds every ping from that frame for that many frames
        int lateFrames;              // otherwise each echo comes that many frames after its ping
        bool tooSlow;
    };
    const Case cases[] = {
        {"held still 3 s after 10 pings", 10, 180, 1, false},
        {"held still 3 s from the first ping", 0, 180, 1, false},
        {"every echo 1.2 s late", 0, 0, 72, true},
        {"every echo 0.9 s late", 0, 0, 54, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(ToBothReady());
        std::vector<std::pair<int, RacePacket>> echoes;  // each with the frame it goes back at
        for (int frame = 0; frame < 600 && !Sent(RaceMessageType::Latency) && lost.empty(); ++frame) {
            sessionLink->SetSeconds(sessionLink->Seconds() + 1.0 / 60.0);
            for (auto it = echoes.begin(); it != echoes.end() && it->first <= frame;) {
                Tell(it->second, false);
                it = echoes.erase(it);
            }
            Frame();
            for (auto& p : fromSession)
                if (p.MessageType() == RaceMessageType::Ping) {
                    const bool still = frame >= c.stillFrom && frame < c.stillFrom + c.stillFrames;
                    echoes.emplace_back(still ? c.stillFrom + c.stillFrames : frame + c.lateFrames, p);
                    p.Type = -1;
                }
        }
        if (c.tooSlow) {
            ASSERT_EQ(lost.size(), 1u);
            EXPECT_EQ(lost[0], RaceSession::SlowConnectionReason);
            const auto latency = Sent(RaceMessageType::Latency);  // the guest told why
            ASSERT_TRUE(latency);
            EXPECT_GE(latency->Float1, RaceSession::SlowLatency);
            continue;
        }
        EXPECT_TRUE(lost.empty());
        const auto latency = Sent(RaceMessageType::Latency);
        ASSERT_TRUE(latency);
        EXPECT_LT(latency->Float1, RaceSession::SlowLatency);
    }
}

TEST_F(HostSessionTest, ARoundTakesOneLocalOutcomeAndNothingAfterIt) {
    ToRacing();
    RaceSession::SendType8();  // crashed
    RaceSession::SendFinishTime(5, 28.03f);  // and then finished after all
    RaceSession::SendType8();
    Frame();
    EXPECT_EQ(SentCount(RaceMessageType::Failed), 1);
    EXPECT_EQ(SentCount(RaceMessageType::Finished), 0);
    EXPECT_TRUE(RaceSession::LocalFailed);
    EXPECT_FALSE(RaceSession::LocalFinished);
    EXPECT_EQ(RaceSession::SeriesCoins, 0);
    PeerRaces(31.6f);
    RacePacket f = RacePacket::Of(RaceMessageType::Finished);
    f.Float1 = 31.6f;
    Tell(f);
    ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitResults); }));
    RaceSession::SendFinishTime(5, 28.03f);  // the race is over: too late for any outcome
    Frame();
    EXPECT_EQ(SentCount(RaceMessageType::Finished), 0);
    EXPECT_EQ(RaceSession::LocalTime, 0.0f);
    RaceSession::SendType10(nullptr);
    Tell(RacePacket::Of(RaceMessageType::NextRound));
    ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::Intermission); }));
    EXPECT_FALSE(RaceSession::GetLocalFlag(0));
    EXPECT_TRUE(RaceSession::GetRemoteFlag(0));
}

TEST_F(HostSessionTest, ForeignBadAndUnknownMessagesAreDroppedAndCounted) {
    StartMatch("Z");
    const auto hello = Hello().Encode();
    // A stranger's hello, short and long records, and types 12 and -1.
    sessionLink->Inject({Platform::MatchEvent::Kind::Data, "X", {}, {hello.begin(), hello.end()}, {}});
    Frame();
    EXPECT_FALSE(RaceSession::HelloReceived);
    RacePacket unknown = Hello();
    unknown.Type = 12;
    const auto u = unknown.Encode();
    unknown.Type = -1;
    const auto n = unknown.Encode();
    peer->Send(hello.data(), 35, true);
    peer->Send(hello.data(), 36, true);  // the one good message
    std::vector<uint8_t> longer(hello.begin(), hello.end());
    longer.push_back(0);
    peer->Send(longer.data(), longer.size(), true);
    peer->Send(u.data(), u.size(), true);
    peer->Send(n.data(), n.size(), true);
    Frame();
    EXPECT_TRUE(RaceSession::HelloReceived);
    EXPECT_EQ(RaceSession::DroppedMessages(), 5);
}

// The local side is the guest: the test hosts.
class GuestSessionTest : public SessionTest {};

// The host's latency starts the race below half a second; from half a second on the connection is too slow.
TEST_F(GuestSessionTest, ALatencyOfHalfASecondOrMoreIsTooSlow) {
    for (const float latency : {0.49f, 0.5f}) {
        SCOPED_TRACE(latency);
        TearDown();
        SetUp();
        StartMatch("A");
        Tell(Hello());
        Frames(3);
        Tell(SetupPacket(2, 3, 4, 1, 1, 4, 0));
        ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));
        RaceSession::SendType3();
        Tell(RacePacket::Of(RaceMessageType::Ready));
        RacePacket told = RacePacket::Of(RaceMessageType::Latency);
        told.Float1 = latency;
        Tell(told);
        Frames(2);
        const bool slow = latency >= 0.5f;
        EXPECT_EQ(RaceSession::StartSignalled, !slow);
        ASSERT_EQ(lost.size(), slow ? 1u : 0u);
        if (slow) { EXPECT_EQ(lost[0], RaceSession::SlowConnectionReason); }
        EXPECT_EQ(partings, slow ? std::vector<std::string>{"the connection is too slow for a race"} : std::vector<std::string>{});
    }
}

// A series of two rounds that nobody finishes, to its end, with the local side as host (the peer is "Z") or as
// guest (the peer is "A" and hosts); then rematches.
class RematchTest : public SessionTest {
protected:
    static RacePacket HostSetup() { return SetupPacket(2, 3, 4, 1, 1, 4, 0); }
    // The peer's side of agreeing on the levels: it echoes the host's setup, or sends its own as host.
    void PeerAgrees() {
        if (RaceSession::IsHost) {
            ASSERT_TRUE(FramesUntil([&] { return Sent(RaceMessageType::Setup).has_value(); }));
            Tell(*Sent(RaceMessageType::Setup));
        } else {
            Tell(HostSetup());
        }
        ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::CountingDown); }));
    }
    void SeriesToItsEnd(bool localHosts) {
        StartMatch(localHosts ? "Z" : "A");
        Tell(Hello());
        Frames(2);
        ASSERT_EQ(RaceSession::IsHost, localHosts);
        ASSERT_NO_FATAL_FAILURE(PeerAgrees());
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));
            ASSERT_NO_FATAL_FAILURE(RaceStart());
            RaceSession::SendType8();
            Tell(RacePacket::Of(RaceMessageType::Failed));
            ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitResults); }));
            RaceSession::SendType10(nullptr);
            Tell(RacePacket::Of(RaceMessageType::NextRound));
            ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::Intermission); }));
        }
        ASSERT_TRUE(FramesUntil([&] { return RaceSession::ResultsApplied; }));
        fromSession.clear();
    }
    void ExpectUpAndWaiting(int32_t state) {
        EXPECT_EQ(State(), state);
        EXPECT_TRUE(GCMatchMaker::InMatch);
        EXPECT_TRUE(lost.empty());
        EXPECT_EQ(RaceSession::RoundsPlayed, 2);  // the series is still on the result screen
        EXPECT_EQ(setupDone, 1);
    }
};

// Ann asks, takes it back (her cancel is hers alone) and then Bob accepts her question. On Ann's side: his
// yes (and, where he hosts, his setup) comes while hers is taken back; the match stays up while she answers his
// question in turn, and the rematch starts when she says yes.
TEST_F(RematchTest, ARequestTakenBackHereIsAnsweredHereAndTheRematchStarts) {
    for (bool localHosts : {true, false}) {
        SCOPED_TRACE(localHosts ? "Ann hosts" : "Bob hosts");
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(SeriesToItsEnd(localHosts));
        RaceSession::SendType11();
        RaceSession::RematchSent = false;  // the result screen's cancel
        Frame();
        Tell(RacePacket::Of(RaceMessageType::Rematch));
        if (!localHosts) Tell(HostSetup());
        Frames(60 * 60);
        ExpectUpAndWaiting(int32_t(S::SeriesOver));
        EXPECT_FALSE(Sent(RaceMessageType::Setup));  // neither a setup nor an echo of Bob's
        RaceSession::SendType11();
        ASSERT_NO_FATAL_FAILURE(PeerAgrees());  // where Bob hosts, his setup once more
        EXPECT_EQ(SentCount(RaceMessageType::Rematch), 2);
        EXPECT_EQ(setupDone, 2);
        EXPECT_EQ(RaceSession::RoundsPlayed, 0);
    }
}

// The same on Bob's side: he accepts a request that Ann has taken back, and she answers his a minute later.
// The match stays up meanwhile (the negotiation has no time limit while she answers) and the rematch starts
// with her yes; had she declined, her leaving ends it, said once, the series still shown.
TEST_F(RematchTest, ARequestTakenBackThereIsAnsweredThereAndTheRematchStartsOrTheMatchEndsQuietly) {
    for (bool declines : {false, true})
        for (bool localHosts : {true, false}) {
            SCOPED_TRACE(std::string(localHosts ? "Bob hosts" : "Ann hosts") + (declines ? ", she declines" : ""));
            TearDown();
            SetUp();
            ASSERT_NO_FATAL_FAILURE(SeriesToItsEnd(localHosts));
            Tell(RacePacket::Of(RaceMessageType::Rematch));
            Frame();
            RaceSession::SendType11();
            ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::Negotiating); }));
            Frames(60 * 60);
            ExpectUpAndWaiting(int32_t(S::Negotiating));
            EXPECT_EQ(SentCount(RaceMessageType::Setup), localHosts ? 1 : 0);  // let go by on her side
            if (declines) {
                peer->Disconnect();
                Frame();
                EXPECT_EQ(State(), int32_t(S::Idle));
                EXPECT_FALSE(GCMatchMaker::InMatch);
                EXPECT_EQ(lost, std::vector<std::string>{"lost"});  // said once; the series stays shown
                EXPECT_EQ(RaceSession::RoundsPlayed, 2);
                continue;
            }
            fromSession.clear();
            Tell(RacePacket::Of(RaceMessageType::Rematch));
            ASSERT_NO_FATAL_FAILURE(PeerAgrees());
            EXPECT_EQ(setupDone, 2);
            EXPECT_EQ(RaceSession::RoundsPlayed, 0);
        }
}

// A request taken back (the result screen's cancel) is said: a Rematch message marked taken back, once. One taken back
// there is heard here as the link takes it (the session's next update may be held off by an alert) and no longer
// stands: a yes said here afterwards is a request of its own, which starts nothing until the other asks again. Taken
// back once both had said yes (where this side hosts, its setup let go by there), the rematch is not agreed and the
// result stays. Either way, asked again, the rematch starts. Before, a request taken back was taken back on its own side
// alone, and the other's question and its yes stood.
TEST_F(RematchTest, ARequestTakenBackIsSaidAndNoLongerStandsOnTheOtherSide) {
    for (bool localHosts : {true, false}) {
        SCOPED_TRACE(localHosts ? "this side hosts" : "the other hosts");
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(SeriesToItsEnd(localHosts));
        int withdrawn = 0;
        RaceSession::OnRematchWithdrawn = [&] { ++withdrawn; };
        const auto requests = [&](int32_t marked) {
            int n = 0;
            for (const auto& p : fromSession) n += p.MessageType() == RaceMessageType::Rematch && p.Int1 == marked;
            return n;
        };
        RacePacket takenBack = RacePacket::Of(RaceMessageType::Rematch);
        takenBack.Int1 = RaceSession::RematchTakenBack;

        // This side asks and takes it back.
        RaceSession::SendType11();
        EXPECT_TRUE(RaceSession::TakeBackRematch());
        EXPECT_FALSE(RaceSession::TakeBackRematch());
        Frame();
        EXPECT_EQ(requests(0), 1);
        EXPECT_EQ(requests(RaceSession::RematchTakenBack), 1);
        EXPECT_FALSE(RaceSession::RematchSent);

        // The other asks and takes it back: heard as the link takes it.
        Tell(RacePacket::Of(RaceMessageType::Rematch));
        Frame();
        ASSERT_TRUE(RaceSession::RematchReceived);
        Tell(takenBack);
        GCMatchMaker::Poll();
        EXPECT_EQ(withdrawn, 1);
        Frame();
        EXPECT_FALSE(RaceSession::RematchReceived);
        fromSession.clear();
        RaceSession::SendType11();  // a yes after it: a request of this side's own
        Frames(60);
        ExpectUpAndWaiting(int32_t(S::SeriesOver));
        EXPECT_FALSE(Sent(RaceMessageType::Setup));
        EXPECT_TRUE(RaceSession::TakeBackRematch());

        // Both say yes, and the other takes it back as this side agrees on the levels: the result stays.
        Tell(RacePacket::Of(RaceMessageType::Rematch));
        Frame();
        RaceSession::SendType11();
        ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::Negotiating); }));
        Tell(takenBack);
        Frames(60);
        ExpectUpAndWaiting(int32_t(S::SeriesOver));
        EXPECT_FALSE(RaceSession::RematchReceived);
        if (!localHosts) Tell(HostSetup());  // sent before the host heard it taken back: let go by
        Frames(5);
        EXPECT_EQ(setupDone, 1);

        // Asked again, it starts.
        fromSession.clear();
        Tell(RacePacket::Of(RaceMessageType::Rematch));
        ASSERT_NO_FATAL_FAILURE(PeerAgrees());
        EXPECT_EQ(setupDone, 2);
        EXPECT_EQ(RaceSession::RoundsPlayed, 0);
        RaceSession::OnRematchWithdrawn = nullptr;
    }
}

TEST_F(GuestSessionTest, TheGuestTakesTheHostsSetupEchoesItAndRacesTheOtherLevelFirst) {
    StartMatch("A");
    Tell(Hello());
    Frames(3);
    EXPECT_FALSE(RaceSession::IsHost);
    EXPECT_FALSE(Sent(RaceMessageType::Setup));
    // The host's own level is world 2, level 3 (a fraction cut), and it is raced first.
    const RacePacket setup = SetupPacket(2, 3.9f, 4, 1, 1, 4, 0);
    Tell(setup);
    ASSERT_TRUE(FramesUntil([&] { return State() == int32_t(S::AwaitReady); }));
    EXPECT_EQ(Sent(RaceMessageType::Setup), setup);  // echoed unchanged
    EXPECT_EQ(RaceSession::OwnLevel, Corbel::Framework::Point(4, 1));
    EXPECT_EQ(RaceSession::OpponentLevel, Corbel::Framework::Point(2, 3));
    EXPECT_EQ(RaceSession::DecidingLevel, Corbel::Framework::Point(1, 4));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], Corbel::Framework::Point(2, 3));
    EXPECT_EQ(RaceSession::OpponentLookA, 3);

    // Pings are echoed as the link takes them, before the session's next update; the latency starts the race after
    // twice its value.
    RaceSession::SendType3();
    Tell(RacePacket::Of(RaceMessageType::Ready));
    RacePacket ping = RacePacket::Of(RaceMessageType::Ping);
    ping.Float1 = 1.25f;
    Tell(ping, false);
    GCMatchMaker::Poll();
    for (auto& e : peer->Poll())
        if (auto p = RacePacket::Decode(e.Bytes.data(), e.Bytes.size())) fromSession.push_back(*p);
    EXPECT_EQ(Sent(RaceMessageType::Ping), ping);
    Frames(2);
    RacePacket latency = RacePacket::Of(RaceMessageType::Latency);
    latency.Float1 = 0.05f;
    Tell(latency);
    Frame();
    EXPECT_TRUE(Sent(RaceMessageType::LatencyAck));
    EXPECT_FLOAT_EQ(RaceSession::StartDelay, 0.1f);
    ASSERT_TRUE(FramesUntil([&] { return RaceSession::IsRacing(); }, 20));
}

TEST_F(GuestSessionTest, ASetupOutsideTheOpenLevelsLeavesTheMatch) {
    struct Case {
        float w1, l1, w2, l2;
        int32_t dw, dl, first;
    };
    const Case cases[] = {
        {NaN, 2, 2, 2, 2, 2, 0}, {2, Inf, 2, 2, 2, 2, 0}, {5, 2, 2, 2, 2, 2, 0},  {0, 2, 2, 2, 2, 2, 0},
        {2, 16, 2, 2, 2, 2, 0},  {2, 9, 2, 2, 2, 2, 0} /* not open */, {1, 1, 2, 2, 2, 2, 0} /* never offered */,
        {2, 2, 2, 2, 9, 2, 0},   {2, 2, 2, 2, 2, -1, 0}, {2, 2, 2, 2, 2, 2, 7}, {-2e9f, 2, 2, 2, 2, 2, 0},
        {2, 2, 2, 2, INT32_MIN, 2, 0}, {2, 2, 2, 2, 2, INT32_MIN, 0},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        StartMatch("A");
        Tell(Hello());
        Frames(3);
        Tell(SetupPacket(c.w1, c.l1, c.w2, c.l2, c.dw, c.dl, c.first));
        Frames(3);
        EXPECT_EQ(State(), int32_t(S::Idle)) << c.w1 << " " << c.l1 << " " << c.dw << " " << c.dl;
        EXPECT_EQ(lost.size(), 1u);
        EXPECT_EQ(setupDone, 0);
        EXPECT_FALSE(Sent(RaceMessageType::Setup));
    }
}

TEST_F(GuestSessionTest, LooksOutsideTheCatalogueAreLookZeroWithOneLogLine) {
    // The catalogues hold looks 0 to 7; a fraction is cut toward zero.
    struct Case {
        float look;
        int32_t expected;
        bool inCatalogue;
    };
    const Case cases[] = {{3.7f, 3, true}, {7, 7, true}, {8, 0, false}, {-1, 0, false},
                          {NaN, 0, false}, {1e9f, 0, false}, {Inf, 0, false}};
    for (auto [look, expected, inCatalogue] : cases) {
        TearDown();
        SetUp();
        StartMatch("A");
        RacePacket hello = Hello();
        hello.Float1 = look;
        hello.Float2 = look;
        Tell(hello);
        testing::internal::CaptureStderr();
        Frames(2);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(RaceSession::OpponentLookA, expected) << look;
        EXPECT_EQ(RaceSession::OpponentLookB, expected) << look;
        size_t lines = 0;
        for (size_t at = log.find("catalogue"); at != std::string::npos; at = log.find("catalogue", at + 1)) ++lines;
        EXPECT_EQ(lines, inCatalogue ? 0u : 1u) << look << ": " << log;
    }
}

TEST_F(GuestSessionTest, AnotherProtocolVersionLeaves) {
    for (int32_t version : {1, 3}) {
        TearDown();
        SetUp();
        StartMatch("A");
        Tell(Hello(0x3FFFFFFF, 0x3FFFFFFF, version));
        Frames(3);
        EXPECT_EQ(State(), int32_t(S::Idle));
        EXPECT_FALSE(GCMatchMaker::InMatch);
    }
}

TEST_F(SessionTest, SendsOutsideAMatchRecordTheResultOnly) {
    RaceSession::SendFinishTime(4, 12.345f);
    EXPECT_FLOAT_EQ(RaceSession::LocalTime, 12.35f);
    RaceSession::SendFinishTime(0, 12.344f);
    EXPECT_FLOAT_EQ(RaceSession::LocalTime, 12.34f);
    EXPECT_EQ(RaceSession::SeriesCoins, 4);
    RaceSession::SendType8();
    EXPECT_EQ(RaceSession::LocalTime, 0.0f);
    EXPECT_TRUE(RaceSession::LocalFailed);
    RaceSession::SendType11();
    EXPECT_FALSE(RaceSession::RematchSent);
    RaceSession::SendType10(nullptr);
    EXPECT_TRUE(RaceSession::RemoteNextReady);
}

TEST_F(SessionTest, AMatchEndedByTheGameLeavesNoExpectedDepartureForTheNext) {
    StartMatch("Z");
    Frames(2);
    GCMatchMaker::ExpectDisconnect();  // the game resigns active: it ends the match itself
    RaceSession::AbandonMatch();
    EXPECT_FALSE(GCMatchMaker::InMatch);
    StartMatch("Z");
    ASSERT_TRUE(GCMatchMaker::InMatch);
    Frames(2);
    peer->Disconnect();  // the next opponent really leaves
    Frame();
    EXPECT_EQ(lost, std::vector<std::string>{"lost"});
    EXPECT_EQ(State(), int32_t(S::Idle));
}

TEST_F(SessionTest, AbandoningCountsALossOnlyAfterARound) {
    StartMatch("Z");
    Frames(2);
    RaceSession::AbandonMatch();
    EXPECT_EQ(PlayerProgress::VersusLosses, 0);
    EXPECT_FALSE(GCMatchMaker::InMatch);
    RaceSession::RoundsPlayed = 1;
    RaceSession::AbandonMatch();
    EXPECT_EQ(PlayerProgress::VersusLosses, 1);
    EXPECT_EQ(RaceSession::RoundsPlayed, 0);
}

}  // namespace
}  // namespace ZellCore::Multiplayer::Testing
