// The link of a match ends at each frame of each screen change of a series: the alert says so, and its OK leaves
// whatever screen shows or is on its way in, in one step, for the two-player menu or, where a round was scored, the
// series' result; nothing of the match opens after it. One game plays match after match against the test's peer on the
// short course that ends in a pit, each match to the change and frame of its case.
#include <gtest/gtest.h>

#include <sched.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Display/ScreenFader.h"
#include "tests/game/matchrace/MatchGameFixture.h"

namespace {

using namespace ZellCore::MatchTesting;
using ZellCore::ZellGame;

// A screen change of a series: from one screen to another, the n-th time in the match (a rematch's notice is the second),
// and where OK goes once the link has ended in it.
struct Change {
    const char* name;
    const char* from;
    const char* to;
    int occurrence;
    const char* destination;
    const char* ending;  // the alert's last words
};
const Change Changes[] = {
    {"the first series' notice, from the menu", "two-player menu", "notice", 1, "two-player menu", ZellGame::MatchEndedBeforeRound},
    {"round 1's race, from the notice", "notice", "race", 1, "two-player menu", ZellGame::MatchEndedBeforeRound},
    {"round 1's round screen, from the race", "race", "round", 1, "series result", ZellGame::MatchEndedInSeries},
    {"round 2's race, between rounds", "round", "race", 1, "series result", ZellGame::MatchEndedInSeries},
    {"the series' result, from the round screen", "round", "series result", 1, "series result", ZellGame::MatchEndedBeforeRound},
    {"the rematch's notice, from the series' result", "series result", "notice", 1, "two-player menu",
     ZellGame::MatchEndedBeforeRound},
    {"the rematch's first race, from its notice", "notice", "race", 2, "two-player menu", ZellGame::MatchEndedBeforeRound},
};

// Every frame of a change, or a sample of each part of it (its start, its fade-out, the switch, its fade-in, its end):
// every frame on a machine of eight cores or more, a sample on fewer; ZELL_SCREEN_CHANGE_FRAMES=all or sample says.
bool EveryFrame() {
    const char* wanted = std::getenv("ZELL_SCREEN_CHANGE_FRAMES");
    if (wanted && std::string(wanted) == "all") return true;
    if (wanted && std::string(wanted) == "sample") return false;
    cpu_set_t cores;
    return ::sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) >= 8;
}
// The frame of the change's request (0), its fade-out (to 21 or 22, the old screen still shown; 2, 5 and 20 are where a
// rematch's notice was once left with no way out), the new screen come in (by 23) and its fade-in (to 43 or 44, when the
// change is over), and once it is over.
const std::set<int> SampleFrames = {0, 2, 5, 10, 20, 21, 23, 32, 60};

class MatchScreenChangeTest : public MatchEndTest, public ::testing::WithParamInterface<size_t> {
protected:
    const char* Course() const override { return "pit"; }
    void SetUp() override {
        MatchEndTest::SetUp();
        // The peer's race ends at once; it continues after each round and asks for a rematch after the series.
        peerAlsoAnswers = [this](const RacePacket& p) {
            if (p.MessageType() == RaceMessageType::NextRound) Tell(RacePacket::Of(RaceMessageType::NextRound));
        };
        game->SwitchSteps = [this](std::string_view step) {
            if (step == "enter") {
                entered.push_back(ScreenName());
                seen.push_back(ScreenName());
            }
        };
    }
    // One frame of the match: the peer out of each race as it starts, its rematch request once the series is over, and
    // the rematch question answered yes.
    void MatchFrame() {
        Fire();
        if (Platform::AlertView::IsShown()) {
            ASSERT_EQ(Platform::AlertView::Current().Title, ZellCore::VersusNames::RematchTitle) << "an alert in the match";
            ASSERT_TRUE(Platform::AlertView::Answer(1));
        }
        if (RaceSession::IsRacing() && !peerOut) {
            Tell(RacePacket::Of(RaceMessageType::Failed));
            peerOut = true;
        }
        if (!RaceSession::IsRacing()) peerOut = false;
        if (RaceSession::ResultsApplied && !askedRematch && GCMatchMaker::InMatch) {
            Tell(RacePacket::Of(RaceMessageType::Rematch));
            askedRematch = true;
        }
        // A change's start: its screen asks for the next.
        auto* screen = game->CurrentScreen();
        const std::string request = screen && screen->IsRequested() ? screen->GetNextScreen().value_or("") : "";
        if (!request.empty() && request != lastRequest) changes.push_back(ScreenName() + " > " + ScreenOf(request));
        lastRequest = request;
    }
    static std::string ScreenOf(const std::string& name) {
        using ZellCore::ScreenNames::Name;
        namespace N = ZellCore::ScreenNames;
        if (name == Name(N::VersusMenu)) return "two-player menu";
        if (name == Name(N::VersusNotice)) return "notice";
        if (name == Name(N::VersusRound)) return "round";
        if (name == Name(N::VersusResult)) return "series result";
        if (name == Name(N::Race)) return "race";
        return name;
    }
    int Occurrences(const std::string& change) const { return int(std::count(changes.begin(), changes.end(), change)); }
    // From the two-player menu, a match to the start of the change; then `frames` frames of it, and the link ends. The
    // alert says so and OK leaves in one step for the change's destination, where the game stays. True when the change
    // was over before the link ended.
    bool LinkEndsInTheChange(const Change& c, int frames) {
        bool over = false;
        [&] {
            ASSERT_EQ(ScreenName(), "two-player menu");
            changes.clear();
            seen.clear();
            askedRematch = peerOut = false;
            lastRequest.clear();
            PeerMeetsTheNextSearch();
            Tap(96, 96);
            ASSERT_TRUE(peer) << "no search";
            SendHello();
            const std::string change = std::string(c.from) + " > " + c.to;
            for (int i = 0; i < 4000 && Occurrences(change) < c.occurrence; ++i) ASSERT_NO_FATAL_FAILURE(MatchFrame());
            ASSERT_EQ(Occurrences(change), c.occurrence) << "the change never came; screens: " << ::testing::PrintToString(seen);
            for (int i = 0; i < frames; ++i) {
                ASSERT_NO_FATAL_FAILURE(MatchFrame());
                if (ScreenName() == c.to && !switchedAt) switchedAt = i + 1;
            }
            over = ScreenName() == c.to && !game->Fader().TimerRunning() && !game->CurrentScreen()->IsRequested();
            peer->Drop("the connection timed out");
            for (int i = 0; i < 10 && !Platform::AlertView::IsShown(); ++i) Fire();
            ASSERT_TRUE(Platform::AlertView::IsShown());
            EXPECT_EQ(Platform::AlertView::Current().Title, RaceSession::OpponentName + ZellGame::MatchEndedTitle);
            EXPECT_EQ(Platform::AlertView::Current().Message, std::string("The connection timed out. ") + c.ending);
            entered.clear();
            ASSERT_TRUE(Platform::AlertView::Answer(0));
            // At the destination, no change under way; and still there a while after (long enough for a screen still
            // on its way to come in).
            const auto arrived = [&] {
                return ScreenName() == c.destination && !game->CurrentScreen()->IsRequested() && !game->Fader().TimerRunning();
            };
            for (int i = 0; i < 5 * 60 && !arrived(); ++i) Fire();
            Fire(90);
            EXPECT_TRUE(arrived()) << "screens entered after OK: " << ::testing::PrintToString(entered);
            EXPECT_LE(entered.size(), 1u) << ::testing::PrintToString(entered);
            EXPECT_FALSE(Platform::AlertView::IsShown());
            EXPECT_FALSE(GCMatchMaker::InMatch);
            // The way on: the result's leave; then the menu searches again.
            if (auto* result = dynamic_cast<ZellCore::Screens::VersusResultScreen*>(game->CurrentScreen())) {
                result->OnLeave(0);
                for (int i = 0; i < 120 && ScreenName() != "two-player menu"; ++i) Fire();
            }
            Fire(30);
        }();
        return over;
    }

    std::vector<std::string> changes, seen;
    std::optional<int> switchedAt;  // the frame of the change at which its new screen came in, once a case saw it
    std::string lastRequest;
    bool askedRematch = false, peerOut = false;
};

TEST_P(MatchScreenChangeTest, TheLinkEndingAtEachFrameOfTheChangeIsLeftInOneStepByOk) {
    const Change& c = Changes[GetParam()];
    ASSERT_NO_FATAL_FAILURE(Go(ZellCore::ScreenNames::VersusMenu, std::nullopt));
    Corbel::Framework::Input::Keyboard::SetKeyState(Keys::Up, true);
    const bool every = EveryFrame();
    int cases = 0;
    std::optional<int> overAt;
    for (int frames = 0; frames <= *SampleFrames.rbegin() && !overAt; ++frames) {
        if (!every && !SampleFrames.count(frames)) continue;
        SCOPED_TRACE(std::string(c.name) + ", the link ending " + std::to_string(frames) + " frames into it");
        if (LinkEndsInTheChange(c, frames)) overAt = frames;  // its last case: the link ends once the change is over
        if (HasFatalFailure()) return;
        ++cases;
    }
    std::printf("%s: %d frames tried (%s), the new screen in at frame %d, the change over at %d\n", c.name, cases,
                every ? "every frame" : "a sample", switchedAt.value_or(-1), overAt.value_or(-1));
    // A change is the fade-out and the fade-in of 0.35 s each, some 43 frames: each case but the last was in it.
    ASSERT_TRUE(overAt);
    if (every) {
        EXPECT_GE(*overAt, 40);
        EXPECT_EQ(cases, *overAt + 1);
    } else {
        EXPECT_EQ(*overAt, *SampleFrames.rbegin());
        EXPECT_EQ(cases, int(SampleFrames.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, MatchScreenChangeTest, ::testing::Range<size_t>(0, std::size(Changes)));

}  // namespace
