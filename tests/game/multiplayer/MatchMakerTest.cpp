// The match maker's queue of what the peer sent, per frame: a flood loses only unreliable messages; a flood
// of reliable ones ends the match. The run loop polls the match by itself. Searches carry their player group.
#include "tests/game/multiplayer/SessionFixture.h"

namespace ZellCore::Multiplayer::Testing {
namespace {

class MatchMakerTest : public SessionTest {
protected:
    void Send(const RacePacket& p, bool reliable, int times) {
        const auto bytes = p.Encode();
        for (int i = 0; i < times; ++i) peer->Send(bytes.data(), bytes.size(), reliable);
    }
    // What the match maker queued this frame, by type.
    std::vector<RaceMessageType> Queued() {
        GCMatchMaker::Poll();
        std::vector<RaceMessageType> types;
        while (GCMatchMaker::HasReceivedData()) {
            const auto entry = GCMatchMaker::DequeueReceived();
            types.push_back(RacePacket::Decode(entry.Bytes.data(), entry.Bytes.size())->MessageType());
        }
        return types;
    }
};

TEST_F(MatchMakerTest, AFloodOfOneFrameKeepsEveryReliableMessage) {
    StartMatch("Z");
    RacePacket sample = RacePacket::Of(RaceMessageType::Sample);
    Send(sample, false, int(GCMatchMaker::MaxQueued) + 1000);
    Send(RacePacket::Of(RaceMessageType::Ready), true, 3);
    const auto types = Queued();
    ASSERT_EQ(types.size(), GCMatchMaker::MaxQueued + 3);
    EXPECT_EQ(std::count(types.begin(), types.end(), RaceMessageType::Ready), 3);
    EXPECT_TRUE(GCMatchMaker::InMatch);
    // The cap is per frame: the next frame takes as many again.
    Send(sample, false, int(GCMatchMaker::MaxQueued));
    EXPECT_EQ(Queued().size(), GCMatchMaker::MaxQueued);
}

TEST_F(MatchMakerTest, MoreReliableMessagesInOneFrameThanAnyRaceSendsDropTheMatch) {
    StartMatch("Z");
    Frames(2);
    Send(RacePacket::Of(RaceMessageType::Ready), true, int(GCMatchMaker::MaxQueued) + 1);
    testing::internal::CaptureStderr();
    Frame();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(GCMatchMaker::InMatch);
    EXPECT_EQ(lost, std::vector<std::string>{"lost"});  // reported as the opponent's leaving
    EXPECT_EQ(State(), int32_t(S::Idle));
    EXPECT_NE(log.find("the match is dropped"), std::string::npos) << log;
    EXPECT_FALSE(peer->IsConnected());
}

// Nothing but the run loop runs here, as while an alert or a modal view stops the game's frames: the match
// is still polled a frame apart, the peer's message is queued and its leaving reported, and the polling
// goes with the link.
TEST_F(MatchMakerTest, TheRunLoopPollsTheMatchEveryFrameWithoutTheGame) {
    StartMatch("Z");
    auto& loop = Platform::RunLoop::Main();
    const int64_t start = Platform::HostClock::NowTicks();
    Send(RacePacket::Of(RaceMessageType::Ready), true, 1);
    while (!GCMatchMaker::HasReceivedData() && loop.RunOne()) {
    }
    ASSERT_TRUE(GCMatchMaker::HasReceivedData());
    EXPECT_EQ(Platform::HostClock::NowTicks() - start, GCMatchMaker::PollPeriodTicks);

    peer->Disconnect();
    testing::internal::CaptureStderr();
    while (GCMatchMaker::InMatch && loop.RunOne()) {
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(GCMatchMaker::InMatch);
    EXPECT_EQ(lost, std::vector<std::string>{"lost"});
    EXPECT_NE(log.find("Peer left the match: the peer left"), std::string::npos) << log;
    EXPECT_FALSE(loop.HasTimers());
}

TEST_F(MatchMakerTest, AQuickMatchSearchesInItsPlayerGroupAndTheMatchmakerViewInNone) {
    GCMatchMaker::SetLinkFactory([](std::string&) { return std::unique_ptr<Platform::MatchLink>(); });
    GCMatchMaker::FindAutoMatch(2, 131074, nullptr);
    EXPECT_EQ(GCMatchMaker::PlayerGroup(), 131074);
    Services::GameCenterSession::SetSignedIn(true);
    GCMatchMaker::ShowMatchmakerUI(2);
    EXPECT_EQ(GCMatchMaker::PlayerGroup(), 0);
}

}  // namespace
}  // namespace ZellCore::Multiplayer::Testing
