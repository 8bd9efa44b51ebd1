#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/VersusNames.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/UI/Toast.h"
#include "engine/UI/ToastQueue.h"
#include "framework/input/TouchPanel.h"
#include "game/ScreenNames.h"
#include "game/Screens/Versus/VersusMatchScreens.h"
#include "game/Screens/Versus/VersusMenuScreen.h"
#include "platform/alerts/AlertView.h"
#include "platform/reachability/NetworkReachability.h"
#include "tests/engine/display/EngineContentFixture.h"
#include "tests/game/multiplayer/SessionFixture.h"

namespace ZellCore::Multiplayer::Testing {
namespace {

using Corbel::Framework::Input::Touch::TouchPanel;
using Platform::AlertView;
using Screens::VersusMenuScreen;
using Screens::VersusNoticeScreen;
using Screens::VersusResultScreen;
using Screens::VersusRoundScreen;
namespace V = VersusNames;

// A search that never meets anyone.
class SilentLink : public Platform::MatchLink {
public:
    bool Send(const uint8_t*, size_t, bool) override { return false; }
    std::vector<Platform::MatchEvent> Poll() override { return {}; }
    void Leave(const Platform::Parting&) override {}
    bool IsConnected() const override { return false; }
};

// The two-player screens on a 480 x 320 phone, signed in and online, against a peer the test plays (as the
// guest: the local side hosts). Screens are driven a frame at a time beside the session, as the game does.
class VersusScreensTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        using Quenby::Display::Screen;
        Screen::Width = 480;
        Screen::Height = 320;
        Screen::Center = Corbel::Framework::Vector2(240, 160);
        Quenby::Platform::DeviceInfo::Family = Quenby::Platform::DeviceInfo::FamilyPhone;
        Quenby::Platform::DeviceInfo::DisplayScale = 1.0f;
        Platform::AlertView::Reset();
        Platform::NetworkReachability::Reset();
        Services::GameCenterSession::SetSignedIn(true);
        input = std::make_unique<Quenby::Input::InputState>(nullptr);
    }
    void TearDown() override {
        Platform::AlertView::Reset();
        Platform::NetworkReachability::Reset();
        SessionTest::TearDown();
    }
    // The next search meets the peer.
    void PeerWaits(const std::string& id = "Z") {
        GCMatchMaker::SetLinkFactory([this, id](std::string&) -> std::unique_ptr<Platform::MatchLink> {
            auto [mine, theirs] = Platform::MakeLoopbackPair(Platform::GameService::Shared().LocalPlayerId(), "Me", id, "Peer");
            peer = std::move(theirs);
            return std::move(mine);
        });
        peerId = id;
    }
    // One frame of the game with a screen up: the match and the session, then the screen.
    void Frame(Quenby::Screens::Screen& screen) {
        SessionTest::Frame();
        input->Update(clock);
        screen.Update(clock, *input);
    }
    template <typename Done>
    bool FramesUntil(Quenby::Screens::Screen& screen, Done done, int limit = 2000) {
        for (int i = 0; i < limit && !done(); ++i) Frame(screen);
        return done();
    }
    void Tap(Quenby::Screens::Screen& screen, float fx, float fy) {
        const int x = int(480 * fx), y = int(320 * fy);
        TouchPanel::TouchPressed(1, x, y);
        Frame(screen);
        TouchPanel::TouchReleased(1, x, y, false);
        Frame(screen);
        Frame(screen);
    }
    // From a found match to the first race's start, with the notice screen up meanwhile.
    void HandshakeToRace() {
        Tell(Hello());
        ASSERT_TRUE(SessionTest::FramesUntil([&] { return Sent(RaceMessageType::Setup).has_value(); }));
        Tell(*Sent(RaceMessageType::Setup));
        ASSERT_TRUE(SessionTest::FramesUntil([&] { return setupDone == 1; }));
    }
    // A quick match found, to the first race's start.
    void MatchToFirstRace() {
        PeerWaits();
        GCMatchMaker::FindAutoMatch(2, 0, nullptr);
        SessionTest::Frame();
        HandshakeToRace();
        ASSERT_TRUE(SessionTest::FramesUntil([&] { return started.size() == 1; }));
        RaceStart();
    }
    // A race ends (0 is a crash); the between-rounds screen follows and counts down to its end.
    std::unique_ptr<VersusRoundScreen> RaceAndRound(float local, float remote, int coins = 0) {
        if (remote > 0) PeerRaces(remote);
        if (local > 0) RaceSession::SendFinishTime(coins, local);
        else RaceSession::SendType8();
        RacePacket p = RacePacket::Of(remote > 0 ? RaceMessageType::Finished : RaceMessageType::Failed);
        p.Float1 = remote;
        Tell(p);
        auto round = std::make_unique<VersusRoundScreen>(nullptr);
        EXPECT_FALSE(round->IsReady());
        Tell(RacePacket::Of(RaceMessageType::NextRound));
        EXPECT_TRUE(FramesUntil(*round, [&] { return round->IsReady(); }));
        return round;
    }

    // A series of two rounds in which both crash, to its end.
    void SeriesOfTwoCrashes() {
        ASSERT_NO_FATAL_FAILURE(MatchToFirstRace());
        auto round1 = RaceAndRound(0.0f, 0.0f);
        ASSERT_TRUE(FramesUntil(*round1, [&] { return started.size() == 2; }));
        round1.reset();
        RaceStart();
        auto round2 = RaceAndRound(0.0f, 0.0f);
        ASSERT_TRUE(FramesUntil(*round2, [&] { return seriesOver == 1; }));
    }

    std::unique_ptr<Quenby::Input::InputState> input;
};

TEST_F(VersusScreensTest, AQuickMatchIsRefusedOfflineOrSignedOutWithOneAlertAndNoStateChange) {
    struct Case {
        bool offline, signedIn;
        const char* message;
    } cases[] = {{true, true, V::OfflineMessage}, {true, false, V::OfflineMessage}, {false, false, V::SignInMessage}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        AlertView::Reset();
        Platform::NetworkReachability::SetOffline(c.offline);
        Services::GameCenterSession::SetSignedIn(c.signedIn);
        PeerWaits();
        VersusMenuScreen menu(nullptr);
        menu.OnAutoMatch(0);
        menu.OnMatchmaker(1);
        ASSERT_EQ(AlertView::ShownCount(), 2u);  // one for each press
        EXPECT_EQ(AlertView::Current().Message, c.message);
        EXPECT_FALSE(menu.IsSearching());
        EXPECT_FALSE(GCMatchMaker::IsSearching());
        EXPECT_FALSE(peer);  // no search was started
    }
}

TEST_F(VersusScreensTest, WhileSearchingOnlyTheCancelButtonTakesTapsAndAFoundMatchWaitsForTheSession) {
    PeerWaits();
    VersusMenuScreen menu(nullptr);
    menu.OnAutoMatch(0);
    ASSERT_TRUE(menu.IsSearching());
    // The back button is under the dimming: a tap does nothing.
    Tap(menu, 0.08f, 0.95f);
    EXPECT_FALSE(menu.IsRequested());
    // The peer was already there: the next poll forms the match.
    EXPECT_FALSE(menu.IsSearching());
    EXPECT_TRUE(menu.IsWaiting());
    EXPECT_TRUE(GCMatchMaker::InMatch);
    EXPECT_EQ(State(), int32_t(S::AwaitHello));
    // The coin turns 7 radians a second in every state.
    const float before = menu.CoinIcon().Rotation;
    Frame(menu);
    EXPECT_NEAR(menu.CoinIcon().Rotation - before, 7.0f / 60.0f, 1e-4);
}

TEST_F(VersusScreensTest, TheSearchAndTheWaitForTheSessionEachEndAfterTheirTime) {
    // No one answers: after 20 s the search is cancelled with an alert.
    peer = Platform::MakeLoopbackPair("G:a", "A", "G:b", "B").second;  // heard by nobody
    GCMatchMaker::SetLinkFactory([](std::string&) -> std::unique_ptr<Platform::MatchLink> {
        return std::make_unique<SilentLink>();
    });
    {
        VersusMenuScreen menu(nullptr);
        menu.OnAutoMatch(0);
        ASSERT_TRUE(menu.IsSearching());
        for (int i = 0; i < 60 * 19; ++i) Frame(menu);
        EXPECT_TRUE(menu.IsSearching());
        ASSERT_TRUE(FramesUntil(menu, [&] { return !menu.IsSearching(); }, 120));
        ASSERT_EQ(AlertView::ShownCount(), 1u);
        EXPECT_EQ(AlertView::Current().Title, V::SearchTimeoutTitle);
        EXPECT_FALSE(GCMatchMaker::IsSearching());
        EXPECT_FALSE(menu.IsWaiting());
    }
    // A match found but the session never moving on: after 14 s the session is left.
    AlertView::Reset();
    PeerWaits();
    VersusMenuScreen menu(nullptr);
    menu.OnAutoMatch(0);
    Frame(menu);
    ASSERT_TRUE(menu.IsWaiting());
    for (int i = 0; i < 60 * 13; ++i) Frame(menu);
    EXPECT_TRUE(menu.IsWaiting());
    EXPECT_FALSE(AlertView::IsShown());
    ASSERT_TRUE(FramesUntil(menu, [&] { return !menu.IsWaiting(); }, 120));
    ASSERT_EQ(AlertView::ShownCount(), 1u);
    EXPECT_EQ(AlertView::Current().Title, V::ConnectTimeoutTitle);
    EXPECT_FALSE(GCMatchMaker::InMatch);
    EXPECT_EQ(State(), int32_t(S::Idle));
}

TEST_F(VersusScreensTest, TheActivityLineNeedsTwoPlayersAndALateAnswerFindsNoScreen) {
    EXPECT_EQ(VersusMenuScreen::ActivityText(0), "");
    EXPECT_EQ(VersusMenuScreen::ActivityText(1), "");
    EXPECT_EQ(VersusMenuScreen::ActivityText(2), std::string(V::ActivityStart) + "2" + V::ActivityEnd);
    {
        VersusMenuScreen menu(nullptr);
        menu.OnActivityCount(5);
        menu.OnActivityCount(std::nullopt);  // an error changes nothing
        EXPECT_EQ(menu.ActivityCount(), 5);
    }
    // The query made by the screen above answers after it has gone.
    while (Platform::RunLoop::Main().RunOne()) {
    }
}

TEST_F(VersusScreensTest, TheShopAndBackButtonsLeadOnAndTheShopComesBackHere) {
    VersusMenuScreen menu(nullptr);
    menu.OnShop(0);
    EXPECT_TRUE(menu.IsRequested());
    EXPECT_EQ(menu.GetNextScreen(), std::string(ScreenNames::Name(ScreenNames::ShopHub)));
    EXPECT_EQ(menu.GetArgument(), std::string("VersusLobby_0"));
    VersusMenuScreen other(nullptr);
    other.OnBack(0);
    EXPECT_EQ(other.GetNextScreen(), std::string(ScreenNames::Name(ScreenNames::Title)));
}

TEST_F(VersusScreensTest, ASeriesThroughNoticeRoundsAndResultWithARematch) {
    PeerWaits();
    VersusMenuScreen menu(nullptr);
    menu.OnAutoMatch(0);
    Frame(menu);
    ASSERT_TRUE(menu.IsWaiting());
    HandshakeToRace();

    // The notice counts down from 5; the session starts the race on its own timer.
    VersusNoticeScreen notice(nullptr);
    EXPECT_EQ(notice.ShownNumber(), 5);
    for (int i = 0; i < 48; ++i) Frame(notice);  // 0.8 s: 4.2 left
    EXPECT_EQ(notice.ShownNumber(), 5);
    EXPECT_EQ(UI::InfoPanel::Figures.LocalChoice, RaceSession::OwnLevel);
    ASSERT_TRUE(FramesUntil(notice, [&] { return started.size() == 1; }));
    for (int i = 0; i < 30; ++i) Frame(notice);
    EXPECT_EQ(notice.ShownNumber(), 0);

    // Round 1 won: the coin prize, the next-race picture, five ticks from 5 to 0.
    RaceStart();
    const int coinsBefore = RaceSession::SeriesCoins;
    auto round1 = RaceAndRound(20.0f, 21.0f);
    EXPECT_EQ(RaceSession::SeriesCoins, coinsBefore + VersusRoundScreen::RoundPrize);
    EXPECT_NEAR(round1->Countdown(), 5.99f, 1.5f / 60.0f);  // from 5.99, one frame on
    EXPECT_EQ(round1->Ticks(), 0);
    EXPECT_TRUE(round1->ShowsNextRace());
    EXPECT_FALSE(round1->ShowsDeciding());
    for (int i = 0; i < 60 * 7; ++i) Frame(*round1);
    EXPECT_EQ(round1->Ticks(), 5);
    EXPECT_FLOAT_EQ(round1->Countdown(), 0.99f);
    ASSERT_EQ(started.size(), 2u);
    round1.reset();

    // Round 2 lost: one each, tied, so the deciding race follows.
    RaceStart();
    auto round2 = RaceAndRound(0.0f, 19.0f);
    EXPECT_EQ(RaceSession::SeriesCoins, coinsBefore + VersusRoundScreen::RoundPrize);
    EXPECT_TRUE(round2->ShowsNextRace());
    EXPECT_TRUE(round2->ShowsDeciding());
    ASSERT_TRUE(FramesUntil(*round2, [&] { return started.size() == 3; }));
    round2.reset();

    // Round 3 won: the final picture, then the series result.
    RaceStart();
    auto round3 = RaceAndRound(18.0f, 0.0f);
    EXPECT_FALSE(round3->ShowsNextRace());
    EXPECT_FALSE(round3->ShowsDeciding());
    ASSERT_TRUE(FramesUntil(*round3, [&] { return seriesOver == 1; }));
    round3.reset();

    const std::vector<std::string> won21 = {V::SeriesPlayed[0], V::SeriesPlayed[1], V::SeriesPlayed[2], V::SeriesWon[0],
                                            V::SeriesWon[1],    V::SeriesWon[2],    V::WonDecider};
    EXPECT_EQ(VersusResultScreen::SeriesAchievements(), won21);
    VersusResultScreen result(nullptr);
    Frame(result);
    // Asking for a rematch waits for the other player; cancelled, it is taken back.
    result.OnRematch(0);
    EXPECT_TRUE(result.IsWaiting());
    Frame(result);
    EXPECT_EQ(SentCount(RaceMessageType::Rematch), 1);
    result.OnCancelRematch(0);
    EXPECT_FALSE(result.IsWaiting());
    Frame(result);
    ASSERT_EQ(SentCount(RaceMessageType::Rematch), 2);
    EXPECT_EQ(Sent(RaceMessageType::Rematch)->Int1, RaceSession::RematchTakenBack);  // and the other side told
    // The opponent's request is offered once; accepting sends ours again and the series restarts.
    Tell(RacePacket::Of(RaceMessageType::Rematch));
    Frame(result);
    ASSERT_EQ(AlertView::ShownCount(), 1u);
    EXPECT_EQ(AlertView::Current().Title, V::RematchTitle);
    EXPECT_EQ(AlertView::Current().Message, RaceSession::OpponentName + V::RematchMessage);
    Frame(result);
    EXPECT_EQ(AlertView::ShownCount(), 1u);
    ASSERT_TRUE(AlertView::Answer(1));
    ASSERT_TRUE(FramesUntil(result, [&] { return State() == int32_t(S::Negotiating); }));
    EXPECT_EQ(SentCount(RaceMessageType::Rematch), 3);
    EXPECT_EQ(Sent(RaceMessageType::Rematch)->Int1, 0);
}

// Bob (here, the host) accepts Ann's request, which she has taken back there, and then cancels his own wait. When
// she asks again he is asked again, and his yes sends the setup she let go by: the rematch starts (before, his
// screen asked only once and both waited until one of them left).
TEST_F(VersusScreensTest, AYesTakenBackByTheHostIsAskedAgainWhenTheOtherAsksAgainAndTheRematchStarts) {
    ASSERT_NO_FATAL_FAILURE(SeriesOfTwoCrashes());
    VersusResultScreen result(nullptr);
    Tell(RacePacket::Of(RaceMessageType::Rematch));
    Frame(result);
    ASSERT_EQ(AlertView::ShownCount(), 1u);
    fromSession.clear();
    ASSERT_TRUE(AlertView::Answer(1));
    ASSERT_TRUE(FramesUntil(result, [&] { return Sent(RaceMessageType::Setup).has_value(); }));  // let go by there
    ASSERT_TRUE(result.IsWaiting());
    result.OnCancelRematch(0);
    for (int i = 0; i < 60 * 20; ++i) Frame(result);
    EXPECT_FALSE(AlertView::IsShown());
    fromSession.clear();
    Tell(RacePacket::Of(RaceMessageType::Rematch));  // Ann's yes, said again
    ASSERT_TRUE(FramesUntil(result, [&] { return AlertView::IsShown(); }, 10));
    EXPECT_EQ(AlertView::Current().Title, V::RematchTitle);
    ASSERT_TRUE(AlertView::Answer(1));
    ASSERT_TRUE(FramesUntil(result, [&] { return Sent(RaceMessageType::Setup).has_value(); }, 10));
    Tell(*Sent(RaceMessageType::Setup));
    ASSERT_TRUE(FramesUntil(result, [&] { return setupDone == 2; }));
    EXPECT_EQ(State(), int32_t(S::CountingDown));
    EXPECT_TRUE(GCMatchMaker::InMatch);
}

// The opponent's rematch question goes as soon as its request no longer stands: taken back there (heard as the link takes
// it, while the question holds the game's frames) or the match gone. No answer is pressed, and no request of this
// side's goes out. Asked again, it is asked again. Before, the question stayed up, and its Accept sent a request of this
// player's own.
TEST_F(VersusScreensTest, TheOpponentsRematchQuestionGoesWhenItsRequestNoLongerStands) {
    for (const bool matchGone : {false, true}) {
        SCOPED_TRACE(matchGone ? "the match gone" : "taken back");
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(SeriesOfTwoCrashes());
        VersusResultScreen result(nullptr);
        Tell(RacePacket::Of(RaceMessageType::Rematch));
        Frame(result);
        ASSERT_TRUE(AlertView::IsShown());
        ASSERT_EQ(AlertView::Current().Title, V::RematchTitle);
        fromSession.clear();
        if (matchGone) {
            peer->Disconnect();
        } else {
            RacePacket takenBack = RacePacket::Of(RaceMessageType::Rematch);
            takenBack.Int1 = RaceSession::RematchTakenBack;
            Tell(takenBack);
        }
        GCMatchMaker::Poll();  // the link's turn, which goes on while the question holds the game
        EXPECT_FALSE(AlertView::IsShown());
        for (int i = 0; i < 60; ++i) Frame(result);
        EXPECT_FALSE(AlertView::IsShown());
        EXPECT_EQ(SentCount(RaceMessageType::Rematch), 0);
        EXPECT_FALSE(result.IsRequested());  // the result stays
        if (matchGone) continue;
        EXPECT_FALSE(RaceSession::RematchReceived);
        Tell(RacePacket::Of(RaceMessageType::Rematch));
        ASSERT_TRUE(FramesUntil(result, [&] { return AlertView::IsShown(); }, 10));
        EXPECT_EQ(AlertView::Current().Title, V::RematchTitle);
        ASSERT_TRUE(AlertView::Answer(1));
        ASSERT_TRUE(FramesUntil(result, [&] { return Sent(RaceMessageType::Setup).has_value(); }, 10));
    }
}

// The opponent's rematch question is a native alert, which stops the game. Asked while a toast slides in (the
// series' achievements come up with the result screen), it held the banner part-way, its lower edge cut by the
// top of the screen for as long as the question waited; now it waits until the banner is wholly in.
TEST_F(VersusScreensTest, TheRematchQuestionWaitsForASlidingToastSoThatNoneIsHeldAcrossTheScreensEdge) {
    EngineTest::EngineContent content("versus-toast");
    content.WriteImage("iPhone/toast_bg", 320, 48, {40, 40, 70, 255});
    content.OpenCache();
    struct Queue {
        explicit Queue(Quenby::Content::ContentCache* cache) {
            UI::ToastQueue::Initialize(cache);
            UI::ToastQueue::SetStyle("toast_bg", "", Quenby::Content::ContentCache::DebugFont);
        }
        ~Queue() {
            UI::ToastQueue::Initialize(nullptr);
            UI::ToastQueue::SetStyle("", "", nullptr);
        }
    } queue(content.cache.get());

    ASSERT_NO_FATAL_FAILURE(SeriesOfTwoCrashes());
    UI::ToastQueue::Initialize(content.cache.get());
    auto toast = std::make_shared<UI::AchievementToast>("Achievement unlocked!", "Face to Face", 2.0f, "");
    UI::ToastQueue::Show(toast);
    VersusResultScreen result(nullptr);
    // A frame of the game: the screen, then the toasts; none while an alert holds the game.
    const auto frame = [&] {
        Frame(result);
        if (!AlertView::IsShown()) UI::ToastQueue::Update(clock);
    };
    for (int i = 0; i < 15; ++i) frame();  // a fifth of a second into the slide
    ASSERT_EQ(UI::ToastQueue::Current(), toast);
    ASSERT_NE(toast->Position, toast->GetHiddenPosition());
    Tell(RacePacket::Of(RaceMessageType::Rematch));
    int frames = 0;
    while (!AlertView::IsShown() && frames < 120) {
        frame();
        ++frames;
    }
    ASSERT_TRUE(AlertView::IsShown()) << "the question never came";
    EXPECT_EQ(AlertView::Current().Title, V::RematchTitle);
    EXPECT_LE(frames, 50);  // once the banner is in, not after its hold
    // While the question waits the banner is wholly on the screen: its top edge at the screen's.
    const float showing = toast->Position.Y + toast->GetShownPosition().Y;  // its lower edge
    EXPECT_EQ(toast->Position, toast->GetShownPosition()) << "held with " << showing << " units of it showing at the top";
    ASSERT_TRUE(AlertView::Answer(1));
}

TEST_F(VersusScreensTest, EqualTimesGiveBothTheRoundAndTheSeriesResultKnowsWhoWonWhat) {
    ASSERT_NO_FATAL_FAILURE(MatchToFirstRace());
    auto round1 = RaceAndRound(20.0f, 20.0f);
    EXPECT_TRUE(RaceSession::GetLocalFlag(0));
    EXPECT_TRUE(RaceSession::GetRemoteFlag(0));
    EXPECT_TRUE(round1->ShowsNextRace());
    ASSERT_TRUE(FramesUntil(*round1, [&] { return started.size() == 2; }));
    round1.reset();
    RaceStart();
    auto round2 = RaceAndRound(25.0f, 25.0f);  // 2 - 2: tied, a third race
    EXPECT_TRUE(round2->ShowsDeciding());
    ASSERT_TRUE(FramesUntil(*round2, [&] { return started.size() == 3; }));
    round2.reset();
    RaceStart();
    auto round3 = RaceAndRound(0.0f, 30.0f);
    ASSERT_TRUE(FramesUntil(*round3, [&] { return seriesOver == 1; }));
    round3.reset();
    // Lost 2 - 3: only the every-time achievements.
    const std::vector<std::string> lost = {V::SeriesPlayed[0], V::SeriesPlayed[1], V::SeriesPlayed[2]};
    EXPECT_EQ(VersusResultScreen::SeriesAchievements(), lost);

    // The match ends: waiting stops and only the leave button is left, which leads to the menu.
    VersusResultScreen result(nullptr);
    result.OnRematch(0);
    ASSERT_TRUE(result.IsWaiting());
    peer->Disconnect();
    ASSERT_TRUE(FramesUntil(result, [&] { return !result.IsWaiting(); }, 120));
    EXPECT_FALSE(GCMatchMaker::InMatch);
    result.OnLeave(0);
    EXPECT_EQ(result.GetNextScreen(), std::string(ScreenNames::Name(ScreenNames::VersusMenu)));
}

// The result screen shows what the series gave: its verdict once the series was settled, and on the player's
// card the coins the series credited. A round tied with 4 race coins and its prize, then the opponent's game
// stops (40 s with no word from it while this one runs on): the match ends between rounds, nothing is settled or
// credited, and the result screen that follows shows the rounds only. A series played out with double coins
// (the second round won with 2 race coins) shows who won and the coins credited: twice the race coins and
// prizes.
TEST_F(VersusScreensTest, TheResultScreenShowsTheVerdictAndTheCoinsTheSeriesCredited) {
    using Verdict = UI::VersusScorePanel::Verdict;
    for (bool playedOut : {false, true}) {
        SCOPED_TRACE(playedOut ? "played out, double coins" : "the opponent's game stops after a round");
        TearDown();
        SetUp();
        if (playedOut) PlayerProgress::EnableDoubleCoins();
        const int32_t coinsBefore = PlayerProgress::GetCoins();
        ASSERT_NO_FATAL_FAILURE(MatchToFirstRace());
        auto round1 = RaceAndRound(20.0f, 20.0f, 4);  // both win it
        if (!playedOut) {
            for (int i = 0; i < 40 * 60; ++i) Frame(*round1);
            ASSERT_EQ(lost, std::vector<std::string>{RaceSession::TimeoutReason});
        } else {
            ASSERT_TRUE(FramesUntil(*round1, [&] { return started.size() == 2; }));
            round1.reset();
            RaceStart();
            auto round2 = RaceAndRound(19.0f, 0.0f, 2);  // 2 - 1
            ASSERT_TRUE(FramesUntil(*round2, [&] { return seriesOver == 1; }));
        }
        ASSERT_EQ(RaceSession::RoundsPlayed, playedOut ? 2 : 1);  // the result screen follows
        VersusResultScreen result(nullptr);
        Frame(result);
        const int32_t credited = PlayerProgress::GetCoins() - coinsBefore;
        // A series whose other game stopped ends here with its round: tied at one, its coins and prize paid.
        EXPECT_EQ(credited, playedOut ? 2 * (4 + 2 + 2 * VersusRoundScreen::RoundPrize) : 4 + VersusRoundScreen::RoundPrize);
        EXPECT_EQ(result.LeftPanel().ShownCoins(), credited);
        EXPECT_EQ(result.RightPanel().ShownCoins(), 0);  // what the opponent got is not known here
        EXPECT_EQ(result.LeftPanel().ShownVerdict(), playedOut ? Verdict::Won : Verdict::Tied);
        EXPECT_EQ(result.RightPanel().ShownVerdict(), playedOut ? Verdict::Lost : Verdict::Tied);
    }
}

// The other player leaves after round 1: the cards say what was saved here. The other's card says it left; this player's
// says what it was counted, a win where it was ahead, nothing otherwise (no loss is saved against the player who stayed).
// The link lost instead settles the series as it stands, a loss on each side at 0-0. Before, the player who stayed read
// "NEXT TIME!" at 0-0 and the leaver "WINNER!" ahead.
TEST_F(VersusScreensTest, TheResultCardsSayThatTheOtherPlayerLeftAndWhatWasSavedHere) {
    using Verdict = UI::VersusScorePanel::Verdict;
    const struct {
        const char* name;
        float local, remote;  // round 1's finishes (0: out)
        bool left;
        Verdict own, other;
        int wins, losses;
    } cases[] = {
        {"left at 0-0", 0, 0, true, Verdict::None, Verdict::Left, 0, 0},
        {"left ahead, 0-1", 0, 20, true, Verdict::None, Verdict::Left, 0, 0},
        {"left behind, 1-0", 20, 0, true, Verdict::Won, Verdict::Left, 1, 0},
        {"the link lost at 0-0", 0, 0, false, Verdict::Lost, Verdict::Lost, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EndMatchesAsTheGameDoes();
        ASSERT_NO_FATAL_FAILURE(MatchToFirstRace());
        auto round1 = RaceAndRound(c.local, c.remote);
        if (c.left) peer->Disconnect();
        else peer->Drop("timed out");
        Frame(*round1);
        ASSERT_TRUE(RaceSession::ResultsApplied);
        round1.reset();
        VersusResultScreen result(nullptr);
        Frame(result);
        EXPECT_EQ(result.LeftPanel().ShownVerdict(), c.own);
        EXPECT_EQ(result.RightPanel().ShownVerdict(), c.other);
        EXPECT_EQ(PlayerProgress::VersusWins, c.wins);
        EXPECT_EQ(PlayerProgress::VersusLosses, c.losses);
    }
}

TEST_F(VersusScreensTest, AStraightWinAfterARematchEarnsTheRematchAndSweepAchievements) {
    // The session's state as a rematch series won 2 - 0 leaves it.
    PeerWaits();
    GCMatchMaker::FindAutoMatch(2, 0, nullptr);
    SessionTest::Frame();
    ASSERT_TRUE(GCMatchMaker::InMatch);
    RaceSession::LocalRoundWins = 2;
    RaceSession::RemoteRoundWins = 0;
    RaceSession::LocalRoundWon[0] = RaceSession::LocalRoundWon[1] = true;
    RaceSession::RematchRequested = true;
    for (bool wonBefore : {true, false}) {
        RaceSession::LocalWonSeries = wonBefore;
        const std::vector<std::string> expected = {
            V::SeriesPlayed[0], V::SeriesPlayed[1], V::SeriesPlayed[2], V::SeriesWon[0], V::SeriesWon[1], V::SeriesWon[2],
            V::Rematch,         wonBefore ? V::RematchWonTwice : V::RematchRevenge,      V::WonStraight};
        EXPECT_EQ(VersusResultScreen::SeriesAchievements(), expected);
    }
    // Outside a match a won-looking series counts only as played.
    GCMatchMaker::Disconnect();
    EXPECT_EQ(VersusResultScreen::SeriesAchievements().size(), 3u);
    RaceSession::LocalRoundWon[0] = RaceSession::LocalRoundWon[1] = false;
    RaceSession::LocalRoundWins = 0;
    RaceSession::RematchRequested = RaceSession::LocalWonSeries = false;
}

}  // namespace
}  // namespace ZellCore::Multiplayer::Testing
