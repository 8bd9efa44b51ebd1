#include <enet/enet.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

#include "platform/host/HostOptions.h"
#include "platform/match/MatchLink.h"
#include "platform/match/MatchNetwork.h"
#include "tests/app/faultgame/DatagramShaper.h"
#include "tests/app/faultgame/MatchFault.h"

using namespace Platform;
using FaultGame::MatchFault;

namespace {
using Kind = MatchEvent::Kind;

const uint8_t Message[36] = {7, 0, 0, 0, 1, 2, 3};

using DatagramRule = std::function<FaultGame::DatagramFate(int socket, std::string_view bytes)>;

// A datagram rule for as long as the guard stands: however the test ends (a failed assertion returns at once), the
// rule goes before what it counts into does.
class DatagramRuleFor {
public:
    explicit DatagramRuleFor(DatagramRule rule) { FaultGame::SetDatagramRule(std::move(rule)); }
    ~DatagramRuleFor() { FaultGame::SetDatagramRule(nullptr); }
    DatagramRuleFor(const DatagramRuleFor&) = delete;
    DatagramRuleFor& operator=(const DatagramRuleFor&) = delete;
};

// After each test, whatever it ended with, the links searched next are as the game makes them: no datagram rule, the
// link's own waits, not in step.
class LinkSettingsPutBack : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        FaultGame::SetDatagramRule(nullptr);
        NetworkLink::SetLockstep(false);
        NetworkLink::SetLockstepWait(NetworkLink::LockstepWaitMs);
        NetworkLink::SetHelloWait(NetworkLink::HelloWaitMs);
        NetworkLink::SetTimeout(NetworkLink::TimeoutMs);
    }
};
const bool linkSettingsPutBack = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new LinkSettingsPutBack);
    return true;
}();

// A loopback UDP port that no socket has, as the system finds one: a test's match address, which no other program
// (another test's, or a connecting side's, whose ports are the system's too) holds or waits at meanwhile.
uint16_t FreePort() {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    const bool found = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
                       ::getsockname(s, reinterpret_cast<sockaddr*>(&at), &size) == 0;
    if (s >= 0) ::close(s);
    return found ? ntohs(at.sin_port) : 0;
}

// Takes the step until the predicate holds. The steps are not counted: how many it takes depends on how soon a busy
// machine delivers the datagrams. Ten seconds without it only guard against a hang.
template <typename Step, typename Done>
void StepUntil(Step step, Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int round = 0; !done() && std::chrono::steady_clock::now() < until; ++round) {
        step();
        if (round >= 1000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Polls both sides until the predicate holds; returns every event of each side.
template <typename Done>
void PollBoth(MatchLink& a, MatchLink& b, std::vector<MatchEvent>& ea, std::vector<MatchEvent>& eb, Done done) {
    StepUntil(
        [&] {
            for (auto& e : a.Poll()) ea.push_back(std::move(e));
            for (auto& e : b.Poll()) eb.push_back(std::move(e));
        },
        done);
}
}  // namespace

TEST(MatchLinkTest, LoopbackPairCarriesBothModesAndReportsTheLeaving) {
    auto [a, b] = MakeLoopbackPair("G:a", "Ada", "G:b", "Bea");
    auto first = a->Poll();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].Type, Kind::Connected);
    EXPECT_EQ(first[0].PlayerId, "G:b");
    EXPECT_EQ(first[0].Alias, "Bea");
    b->Poll();
    EXPECT_TRUE(a->Send(Message, sizeof Message, true));
    EXPECT_TRUE(a->Send(Message, 3, false));
    auto got = b->Poll();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].PlayerId, "G:a");
    EXPECT_EQ(got[0].Bytes.size(), 36u);
    EXPECT_EQ(got[1].Bytes.size(), 3u);
    EXPECT_EQ(a->SentCount(0), 1);
    EXPECT_EQ(a->SentCount(1), 1);
    a.reset();  // going away leaves the match
    auto left = b->Poll();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Type, Kind::Disconnected);
    EXPECT_TRUE(left[0].Left);
    EXPECT_FALSE(b->IsConnected());
    EXPECT_FALSE(b->Send(Message, sizeof Message, true));
}

TEST(MatchLinkTest, LoopbackDropReachesBothSides) {
    auto [a, b] = MakeLoopbackPair("G:a", "Ada", "G:b", "Bea");
    a->Poll();
    b->Poll();
    a->Drop("timed out");
    EXPECT_EQ(a->Poll().at(0).Reason, "timed out");
    const auto lost = b->Poll().at(0);
    EXPECT_EQ(lost.Type, Kind::Disconnected);
    EXPECT_FALSE(lost.Left);
    // A leaving for another reason than the player's is no leaving on purpose either.
    auto [c, d] = MakeLoopbackPair("G:c", "Cai", "G:d", "Dee");
    d->Poll();
    c->Leave({Parting::Why::TooSlow});
    const auto slow = d->Poll().at(0);
    EXPECT_EQ(slow.Reason, "the connection is too slow for a race");
    EXPECT_FALSE(slow.Left);
}

// The faults a test arms: what, where, which message; anything else arms none.
TEST(MatchLinkTest, FaultParsing) {
    const auto kill = MatchFault::Parse("kill sent 9 1");
    ASSERT_TRUE(kill);
    ASSERT_EQ(kill->TriggerCount(), 1u);
    EXPECT_EQ(kill->TriggerAt(0).action, MatchFault::Action::Kill);
    EXPECT_EQ(kill->TriggerAt(0).way, MatchFault::Way::Sent);
    EXPECT_EQ(kill->TriggerAt(0).type, 9);
    EXPECT_EQ(kill->TriggerAt(0).ordinal, 1);
    const auto stop = MatchFault::Parse("stop 45 any 7 600");
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->TriggerAt(0).action, MatchFault::Action::Stop);
    EXPECT_EQ(stop->TriggerAt(0).seconds, 45);
    EXPECT_EQ(stop->TriggerAt(0).way, MatchFault::Way::Any);
    EXPECT_EQ(stop->TriggerAt(0).ordinal, 600);
    const auto list = MatchFault::Parse("stop 3 sending 9 2; kill received 4 61");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->TriggerCount(), 2u);
    EXPECT_EQ(list->TriggerAt(0).way, MatchFault::Way::Sending);
    EXPECT_EQ(list->TriggerAt(0).ordinal, 2);
    EXPECT_EQ(list->TriggerAt(1).action, MatchFault::Action::Kill);
    EXPECT_EQ(list->TriggerAt(1).type, 4);
    const auto lose = MatchFault::Parse("lose sending 4 1");
    ASSERT_TRUE(lose);
    EXPECT_EQ(lose->TriggerAt(0).action, MatchFault::Action::Lose);
    EXPECT_EQ(lose->TriggerAt(0).type, 4);
    const auto hold = MatchFault::Parse("hold sent 10 1");
    ASSERT_TRUE(hold);
    EXPECT_EQ(hold->TriggerAt(0).action, MatchFault::Action::Hold);
    EXPECT_EQ(hold->TriggerAt(0).type, 10);
    for (const char* bad : {"", "kill", "kill sent 9", "kill sent 9 0", "stop sent 9 1", "stop -3 sent 9 1",
                            "pause 3 sent 9 1", "kill later 9 1", "kill sent 9 1 more", "; kill sent 9 1", "kill sent 9 1;; stop 3 sent 2 1",
                            "lose sent 4 1", "lose received 4 1", "lose sending 99 1", "hold 5 sent 10 1"})
        EXPECT_FALSE(MatchFault::Parse(bad)) << bad;
    int32_t type = 0;
    int64_t from = 0;
    EXPECT_EQ(MatchFault::ParseLoss("0.6", type, from), 0.6);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(MatchFault::ParseLoss("0.3 7 1", type, from), 0.3);
    EXPECT_EQ(type, 7);
    EXPECT_EQ(from, 1);
    for (const char* bad : {"", "1.5", "-0.1", "x", "0.3 7", "0.3 7 0", "0.3 7 1 2"}) EXPECT_EQ(MatchFault::ParseLoss(bad, type, from), 0) << bad;
}

// What went out and came in, by type; a message about to go out is counted once it went. Each of a list fires once,
// at its own message.
TEST(MatchLinkTest, FaultCountsMessagesByTypeAndFiresEachOfAList) {
    MatchFault fault = *MatchFault::Parse("stop 0 sending 5 1; stop 0 sent 7 2; stop 0 received 9 1");
    const uint8_t sample[4] = {7, 0, 0, 0}, finish[4] = {9, 0, 0, 0}, latency[4] = {5, 0, 0, 0};
    for (int i = 0; i < 2; ++i) {
        fault.Count(MatchFault::Way::Sending, sample, 4);
        fault.Count(MatchFault::Way::Sent, sample, 4);
    }
    EXPECT_FALSE(fault.TriggerAt(0).fired);
    EXPECT_TRUE(fault.TriggerAt(1).fired);
    fault.Count(MatchFault::Way::Sending, latency, 4);
    fault.Count(MatchFault::Way::Received, finish, 4);
    fault.Count(MatchFault::Way::Received, finish, 3);  // no type
    EXPECT_TRUE(fault.TriggerAt(0).fired);
    EXPECT_TRUE(fault.TriggerAt(2).fired);
    EXPECT_EQ(fault.Counts(), "sent 7:2, received 9:1");

    // A "lose" takes its message and every later one of its type, none before.
    MatchFault losing = *MatchFault::Parse("lose sending 4 2");
    const uint8_t ping[4] = {4, 0, 0, 0};
    losing.Count(MatchFault::Way::Sending, ping, 4);
    EXPECT_FALSE(losing.Loses(ping, 4));
    for (int i = 0; i < 3; ++i) {
        losing.Count(MatchFault::Way::Sending, ping, 4);
        EXPECT_TRUE(losing.Loses(ping, 4));
    }
    EXPECT_FALSE(losing.Loses(sample, 4));
}

// The clock as the fault logs write it reads back no later than the clock read just after: a test that compares a
// logged moment with its own later reading never finds the log ahead (one rounded to the millisecond is, about half
// the time).
TEST(MatchLinkTest, TheLogsClockIsNeverAheadOfALaterReading) {
    int ahead = 0;
    for (int i = 0; i < 20000; ++i) {
        const double written = std::strtod(MatchFault::MonotonicText().c_str(), nullptr);
        if (written > MatchFault::MonotonicSeconds()) ++ahead;
    }
    EXPECT_EQ(ahead, 0);
}

TEST(MatchLinkTest, AddressParsing) {
    auto ok = MatchAddress::Parse("192.168.1.5:4000");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->Host, "192.168.1.5");
    EXPECT_EQ(ok->Port, 4000);
    for (const char* bad : {"", "host", ":4000", "host:", "host:0", "host:65536", "host:12a", "host:1234567"})
        EXPECT_FALSE(MatchAddress::Parse(bad)) << bad;
}

TEST(MatchLinkTest, FirstSearchBindsTheNextConnectsAndTheyTalkOverBothChannels) {
    NetworkLink::SetLockstep(true);
    MatchAddress address;
    address.Port = FreePort();
    std::string error;
    auto a = NetworkLink::Search(address, "G:a", "Ada", 2, error);
    ASSERT_TRUE(a) << error;
    EXPECT_TRUE(a->IsWaiting());
    auto b = NetworkLink::Search(address, "G:b", "Bea", 2, error);
    ASSERT_TRUE(b) << error;
    EXPECT_FALSE(b->IsWaiting());
    std::vector<MatchEvent> ea, eb;
    PollBoth(*a, *b, ea, eb, [&] { return a->IsConnected() && b->IsConnected(); });
    ASSERT_TRUE(a->IsConnected() && b->IsConnected());
    ASSERT_EQ(ea.size(), 1u);
    EXPECT_EQ(ea[0].Type, Kind::Connected);
    EXPECT_EQ(ea[0].PlayerId, "G:b");
    EXPECT_EQ(ea[0].Alias, "Bea");
    EXPECT_EQ(eb.at(0).PlayerId, "G:a");
    ea.clear();
    eb.clear();

    for (int i = 0; i < 5; ++i) EXPECT_TRUE(a->Send(Message, sizeof Message, true));
    EXPECT_TRUE(b->Send(Message, 4, false));
    PollBoth(*a, *b, ea, eb, [&] { return eb.size() == 5 && !ea.empty(); });
    ASSERT_EQ(eb.size(), 5u);
    for (const auto& e : eb) {
        EXPECT_EQ(e.Type, Kind::Data);
        EXPECT_EQ(e.PlayerId, "G:a");
        EXPECT_EQ(e.Bytes, std::vector<uint8_t>(Message, Message + 36));
    }
    ASSERT_EQ(ea.size(), 1u);
    EXPECT_EQ(ea[0].Bytes.size(), 4u);

    // A third search finds the port taken by a full match: it gets no answer from the match.
    auto c = NetworkLink::Search(address, "G:c", "Cid", 2, error);
    ASSERT_TRUE(c);
    for (int i = 0; i < 20; ++i) {
        a->Poll();
        b->Poll();
        c->Poll();
    }
    EXPECT_FALSE(c->IsConnected());
    c.reset();

    ea.clear();
    eb.clear();
    a->Disconnect();
    EXPECT_FALSE(a->Send(Message, sizeof Message, true));
    PollBoth(*a, *b, ea, eb, [&] { return !eb.empty(); });
    ASSERT_EQ(eb.size(), 1u);
    EXPECT_EQ(eb[0].Type, Kind::Disconnected);
    EXPECT_EQ(eb[0].Reason, "the peer left");
    EXPECT_FALSE(b->IsConnected());

    // The port is free again for the next search.
    b.reset();
    auto d = NetworkLink::Search(address, "G:d", "Dee", 2, error);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->IsWaiting());
    NetworkLink::SetLockstep(false);
}

// Two searches that meet at the port given (the first waits there).
struct MetPair {
    std::unique_ptr<NetworkLink> a, b;
};
MetPair Meet(uint16_t port = FreePort()) {
    MatchAddress address;
    address.Port = port;
    std::string error;
    MetPair pair{NetworkLink::Search(address, "G:a", "Ada", 2, error), NetworkLink::Search(address, "G:b", "Bea", 2, error)};
    std::vector<MatchEvent> ea, eb;
    if (pair.a && pair.b) PollBoth(*pair.a, *pair.b, ea, eb, [&] { return pair.a->IsConnected() && pair.b->IsConnected(); });
    return pair;
}

// What a side sends reliably just before it leaves (the reason it ends the match) reaches the other side, before
// the leaving, which follows at once: the other side polls all the while, in a thread of its own, as another game
// would.
TEST(MatchLinkTest, ReliableMessagesSentJustBeforeLeavingComeBeforeTheLeaving) {
    MetPair pair = Meet();
    NetworkLink *a = pair.a.get(), *b = pair.b.get();
    ASSERT_TRUE(a && b && a->IsConnected() && b->IsConnected());
    std::vector<MatchEvent> eb;
    std::atomic<bool> gone{false};
    std::thread other([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!gone && std::chrono::steady_clock::now() < until)
            for (auto& e : b->Poll()) {
                gone = gone || e.Type == Kind::Disconnected;
                eb.push_back(std::move(e));
            }
    });
    const uint8_t last[36] = {5, 0, 0, 0, 9};
    EXPECT_TRUE(a->Send(Message, sizeof Message, true));
    EXPECT_TRUE(a->Send(last, sizeof last, true));
    a->Disconnect();
    other.join();
    ASSERT_EQ(eb.size(), 3u);
    EXPECT_EQ(eb[0].Bytes, std::vector<uint8_t>(Message, Message + 36));
    EXPECT_EQ(eb[1].Bytes, std::vector<uint8_t>(last, last + 36));
    EXPECT_EQ(eb[2].Type, Kind::Disconnected);
    EXPECT_EQ(eb[2].Reason, "the peer left");
}

// Two games held in step lose every datagram one of them sends for a few of its frames, while the round trip ENet has
// measured is long (the other side's datagrams held half a second just before, as on a loaded path, so that ENet sends
// a lost message again only after more than that): the frames the lost datagrams told are told again by the next ones,
// and neither game waits for a retransmission meanwhile. They take turns in one thread, a frame each: a game that
// waited for one would wait in vain (the other, which would send it again, cannot run meanwhile) until its wait ran
// out, and so no longer be in step. Counted in frames, so a busy machine changes nothing.
TEST(MatchLinkTest, FramesToldInLostDatagramsHoldNeitherGameInStep) {
    NetworkLink::SetLockstep(true);
    NetworkLink::SetLockstepWait(5000);  // past the half-second holds below, however busy the machine
    const uint16_t waitingPort = FreePort();  // a's
    MetPair pair = Meet(waitingPort);
    NetworkLink *a = pair.a.get(), *b = pair.b.get();
    ASSERT_TRUE(a && b && a->IsConnected() && b->IsConnected());
    enum Shape { Clear, OthersHeld, FirstsLost };
    std::atomic<int> shape{Clear};
    const DatagramRuleFor rule([&](int socket, std::string_view) {
        sockaddr_in at{};
        socklen_t size = sizeof at;
        const bool first = ::getsockname(socket, reinterpret_cast<sockaddr*>(&at), &size) == 0 && ntohs(at.sin_port) == waitingPort;
        FaultGame::DatagramFate fate;
        fate.lost = shape == FirstsLost && first;
        fate.holdMs = shape == OthersHeld && !first ? 500 : 0;
        return fate;
    });
    const auto turns = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            a->Poll();
            b->Poll();
        }
    };
    testing::internal::CaptureStderr();
    shape = OthersHeld;
    turns(3 * NetworkLink::FrameSlack);
    // Fewer frames lost than the slack: the other game, which hears nothing meanwhile, never waits for this one.
    shape = FirstsLost;
    turns(NetworkLink::FrameSlack / 2);
    shape = Clear;
    turns(40);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(a->IsConnected() && b->IsConnected());
    EXPECT_TRUE(a->InLockstep());
    EXPECT_TRUE(b->InLockstep()) << "the other game waited out its wait for the lost frames";
    EXPECT_EQ(log.find("no frame"), std::string::npos) << log;
}

// Two games held in step: a reliable message one sends is lost on the way, its first three sendings, and ENet sends it
// again only later. Meanwhile neither game runs on more than a few frames past it (headless, a game's clock is its
// frames: the message comes as late in its time as it would in a window's, not seconds of frames later).
TEST(MatchLinkTest, GamesInStepWaitForAReliableMessageThePeerHasNotTaken) {
    NetworkLink::SetLockstep(true);
    NetworkLink::SetLockstepWait(2000);  // the other game, left waiting at the end, that long
    MetPair pair = Meet();
    NetworkLink *a = pair.a.get(), *b = pair.b.get();
    ASSERT_TRUE(a && b && a->IsConnected() && b->IsConnected());
    const std::string marker = "reliable message lost three times";
    std::atomic<int> lost{0};
    const DatagramRuleFor rule([&](int, std::string_view bytes) {
        FaultGame::DatagramFate fate;
        fate.lost = bytes.find(marker) != std::string_view::npos && lost < 3;
        lost += fate.lost;
        return fate;
    });
    std::atomic<bool> stop{false};
    std::atomic<int64_t> frames[2] = {0, 0};
    std::atomic<int64_t> takenAt{-1};  // b's frames when the message came
    std::thread tb([&] {
        while (!stop && b->IsConnected()) {
            for (const auto& e : b->Poll())
                if (e.Type == Kind::Data && std::string(e.Bytes.begin(), e.Bytes.end()) == marker) takenAt = frames[1].load();
            ++frames[1];
        }
    });
    for (int i = 0; i < 50; ++i, ++frames[0]) a->Poll();
    const int64_t sentAt = frames[1];
    EXPECT_TRUE(a->Send(reinterpret_cast<const uint8_t*>(marker.data()), marker.size(), true));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (takenAt < 0 && std::chrono::steady_clock::now() < until) {
        a->Poll();
        ++frames[0];
    }
    stop = true;
    tb.join();
    FaultGame::SetDatagramRule(nullptr);
    EXPECT_EQ(lost, 3);
    ASSERT_GE(takenAt, 0) << "the message never came";
    // Each game may be the slack ahead of the other's frames, and the sender the slack past its message.
    EXPECT_LE(takenAt - sentAt, 4 * NetworkLink::FrameSlack) << "frames the other game ran while the message was on its way";
    std::printf("the other game ran %lld frames while the message was on its way\n", (long long)(takenAt - sentAt));
    NetworkLink::SetLockstepWait(NetworkLink::LockstepWaitMs);
    NetworkLink::SetLockstep(false);
}

TEST(MatchLinkTest, OnlySearchesOfOnePlayerGroupMeet) {
    NetworkLink::SetLockstep(true);  // a search's poll waits a little for its peer
    MatchAddress address;
    address.Port = FreePort();
    std::string error;
    auto a = NetworkLink::Search(address, "G:a", "Ada", 65538, error);
    ASSERT_TRUE(a) << error;
    auto b = NetworkLink::Search(address, "G:b", "Bea", 131074, error);
    ASSERT_TRUE(b) << error;
    std::vector<MatchEvent> ea, eb;
    PollBoth(*a, *b, ea, eb, [&] { return !eb.empty(); });
    // The other tier's search ends; the waiting one waits on and reports nothing.
    ASSERT_EQ(eb.size(), 1u);
    EXPECT_EQ(eb[0].Type, Kind::Disconnected);
    EXPECT_NE(eb[0].Reason.find("player group"), std::string::npos) << eb[0].Reason;
    EXPECT_FALSE(b->IsConnected());
    for (int i = 0; i < 20; ++i) {
        for (auto& e : a->Poll()) ea.push_back(std::move(e));
        b->Poll();
    }
    EXPECT_TRUE(ea.empty());
    EXPECT_TRUE(a->IsWaiting());
    b.reset();
    // A search of the waiting one's group meets it.
    auto c = NetworkLink::Search(address, "G:c", "Cid", 65538, error);
    ASSERT_TRUE(c) << error;
    std::vector<MatchEvent> ec;
    PollBoth(*a, *c, ea, ec, [&] { return a->IsConnected() && c->IsConnected(); });
    ASSERT_TRUE(a->IsConnected() && c->IsConnected());
    EXPECT_EQ(ea.at(0).PlayerId, "G:c");
    EXPECT_EQ(ec.at(0).PlayerId, "G:a");
    NetworkLink::SetLockstep(false);
}

TEST(MatchLinkTest, APeerThatStopsItsFramesIsWaitedForOnceWithALogLine) {
    NetworkLink::SetLockstep(true);
    auto [a, b] = Meet();
    ASSERT_TRUE(a && b && a->IsConnected() && b->IsConnected());
    NetworkLink::SetLockstepWait(200);
    EXPECT_TRUE(a->InLockstep());
    // The peer stops polling, so it sends no frame ticks: after the slack, one wait runs out.
    testing::internal::CaptureStderr();
    for (int i = 0; i < NetworkLink::FrameSlack + 20; ++i) a->Poll();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(a->InLockstep());
    EXPECT_TRUE(a->IsConnected());
    EXPECT_NE(log.find("no frame"), std::string::npos) << log;
    EXPECT_EQ(log.find("no frame"), log.rfind("no frame")) << log;  // one line
    // Messages still travel.
    EXPECT_TRUE(a->Send(Message, sizeof Message, true));
    std::vector<MatchEvent> ea, eb;
    PollBoth(*a, *b, ea, eb, [&] { return !eb.empty(); });
    ASSERT_EQ(eb.size(), 1u);
    EXPECT_EQ(eb[0].Type, Kind::Data);
    NetworkLink::SetLockstepWait(NetworkLink::LockstepWaitMs);
    NetworkLink::SetLockstep(false);
}

// A bare ENet connection to the match address that never says who it is.
struct SilentClient {
    ENetHost* host = enet_host_create(nullptr, 1, 3, 0, 0);
    ENetPeer* peer = nullptr;
    explicit SilentClient(const MatchAddress& address) {
        ENetAddress target{};
        enet_address_set_host(&target, address.Host.c_str());
        target.port = address.Port;
        peer = enet_host_connect(host, &target, 3, 0);
    }
    ~SilentClient() { enet_host_destroy(host); }
    // Services it (with the link's polls between) until it hears the event; false when none comes in time.
    bool Hears(ENetEventType type, MatchLink& link, int rounds = 400) {
        for (int i = 0; i < rounds; ++i) {
            link.Poll();
            ENetEvent e;
            while (enet_host_service(host, &e, 5) > 0) {
                if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
                if (e.type == type) return true;
            }
        }
        return false;
    }
};

// A connection that says nothing holds the waiting side only for the hello time, and never keeps a real player
// out meanwhile; once two players met, another connection is sent away and the match goes on.
TEST(MatchLinkTest, AConnectionThatSaysNothingIsLetGoAndNoneDisplacesALiveMatch) {
    NetworkLink::SetLockstep(true);
    NetworkLink::SetHelloWait(300);
    MatchAddress address;
    address.Port = FreePort();
    std::string error;
    auto a = NetworkLink::Search(address, "G:a", "Ada", 2, error);
    ASSERT_TRUE(a) << error;
    {
        SilentClient silent(address);
        ASSERT_TRUE(silent.Hears(ENET_EVENT_TYPE_CONNECT, *a));
        testing::internal::CaptureStderr();
        EXPECT_TRUE(silent.Hears(ENET_EVENT_TYPE_DISCONNECT, *a));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("did not say who it is"), std::string::npos) << log;
        EXPECT_TRUE(a->IsWaiting());
    }
    // A real player comes while another silent one is held: they meet, and the silent one is sent away.
    SilentClient silent(address);
    ASSERT_TRUE(silent.Hears(ENET_EVENT_TYPE_CONNECT, *a));
    NetworkLink::SetHelloWait(NetworkLink::HelloWaitMs);
    auto b = NetworkLink::Search(address, "G:b", "Bea", 2, error);
    ASSERT_TRUE(b) << error;
    std::vector<MatchEvent> ea, eb;
    PollBoth(*a, *b, ea, eb, [&] { return a->IsConnected() && b->IsConnected(); });
    ASSERT_TRUE(a->IsConnected() && b->IsConnected());
    EXPECT_EQ(ea.at(0).PlayerId, "G:b");
    EXPECT_TRUE(silent.Hears(ENET_EVENT_TYPE_DISCONNECT, *a));

    // A third search reaches the live match and is sent away; the two players still talk.
    auto c = NetworkLink::Search(address, "G:c", "Cid", 2, error);
    ASSERT_TRUE(c) << error;
    std::vector<MatchEvent> ec;
    ea.clear();
    eb.clear();
    PollBoth(*a, *c, ea, ec, [&] { return !ec.empty(); });
    ASSERT_EQ(ec.size(), 1u);
    EXPECT_EQ(ec[0].Type, Kind::Disconnected);
    EXPECT_EQ(ec[0].Reason, "the waiting player is in a match");
    EXPECT_TRUE(a->Send(Message, sizeof Message, true));
    PollBoth(*a, *b, ea, eb, [&] { return !eb.empty(); });
    ASSERT_EQ(eb.size(), 1u);
    EXPECT_EQ(eb[0].Type, Kind::Data);
    EXPECT_TRUE(ea.empty());
    EXPECT_TRUE(a->IsConnected() && b->IsConnected());
    NetworkLink::SetLockstep(false);
}

// Whether a datagram carries a connecting side's hello, or a parting (ENet's disconnect command, channel 0xff, with its
// reason where one is given): the waiting side's to one that said nothing.
bool CarriesHello(std::string_view bytes) { return bytes.find("\nG:b\nBea") != std::string_view::npos; }
bool CarriesParting(std::string_view bytes, std::optional<uint32_t> reason = std::nullopt) {
    const char data[4] = {char(reason.value_or(0) >> 24), char(reason.value_or(0) >> 16), char(reason.value_or(0) >> 8),
                          char(reason.value_or(0))};
    for (size_t i = 0; i + 8 <= bytes.size(); ++i)
        if ((bytes[i] & 0x0f) == 4 && uint8_t(bytes[i + 1]) == 0xff && (!reason || bytes.substr(i + 4, 4) == std::string_view(data, 4)))
            return true;
    return false;
}
bool CarriesSaidNothing(std::string_view bytes) { return CarriesParting(bytes, 4); }
// Whether a datagram ends in a side's parting as the link says it on its control channel ("P<data> <messages>").
bool SaysParting(std::string_view bytes) {
    static const std::regex parting("P[0-9]+ [0-9]+$");
    return std::regex_search(std::string(bytes), parting);
}
bool FromPort(int socket, uint16_t port) {
    sockaddr_in at{};
    socklen_t size = sizeof at;
    return ::getsockname(socket, reinterpret_cast<sockaddr*>(&at), &size) == 0 && ntohs(at.sin_port) == port;
}
// The hello wait a test sets, put back with the datagram rule however the test ends.
struct HelloWaitFor {
    explicit HelloWaitFor(int ms) { NetworkLink::SetHelloWait(ms); }
    ~HelloWaitFor() {
        FaultGame::SetDatagramRule(nullptr);
        NetworkLink::SetHelloWait(NetworkLink::HelloWaitMs);
    }
};
// Polls both sides, a few milliseconds apart, until the predicate holds or the time is up.
template <typename Done>
void PollBothFor(MatchLink& a, MatchLink& b, std::vector<MatchEvent>& ea, std::vector<MatchEvent>& eb,
                 std::chrono::milliseconds span, Done done) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (!done() && std::chrono::steady_clock::now() < until) {
        for (auto& e : a.Poll()) ea.push_back(std::move(e));
        for (auto& e : b.Poll()) eb.push_back(std::move(e));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Every datagram held 250 ms (a half-second round trip), but the first `count` that carry the connecting side's
// hello, which are lost.
DatagramRule LoseFirstHellos(std::atomic<int>& lost, int count) {
    return [&lost, count](int, std::string_view bytes) {
        FaultGame::DatagramFate fate;
        fate.lost = CarriesHello(bytes) && lost < count;
        lost += fate.lost;
        fate.holdMs = fate.lost ? 0 : 250;
        return fate;
    };
}

// The connecting side's hello is lost its first times on a path with a half-second round trip, where ENet would send
// it again only seconds apart (doubling): the pair still meets well within the hello wait, which the link itself
// judges: its hello wait is set to three quarters of the case's, and a side not heard within it is let go, so the
// pair meets only if the hello got through in time by the link's own clock. Meanwhile the connecting
// side hears the waiting side's hello, again and again, as that side has not named it: a hello of the peer's is no sign
// that it heard this side's, so this side goes on saying its own until the peer sends anything else (twelve losses
// outlast every sending but the quarter-second ones).
TEST(MatchLinkTest, AHelloLostSeveralTimesIsMadeUpWithinTheHelloWait) {
    const struct {
        int lost, helloWait;
    } cases[] = {{4, 4000}, {12, NetworkLink::HelloWaitMs}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lost) + " hellos lost");
        const HelloWaitFor wait(c.helloWait * 3 / 4);
        std::atomic<int> lost{0};
        const DatagramRuleFor rule(LoseFirstHellos(lost, c.lost));
        MatchAddress address;
        address.Port = FreePort();
        std::string error;
        auto a = NetworkLink::Search(address, "G:a", "Ada", 2, error);
        auto b = NetworkLink::Search(address, "G:b", "Bea", 2, error);
        ASSERT_TRUE(a && b) << error;
        std::vector<MatchEvent> ea, eb;
        // The link's hello wait ends the polling one way or the other; the span only guards against a hang.
        PollBothFor(*a, *b, ea, eb, std::chrono::milliseconds(c.helloWait + 30000),
                    [&] { return (a->IsConnected() && b->IsConnected()) || (!eb.empty() && eb.back().Type == Kind::Disconnected); });
        FaultGame::SetDatagramRule(nullptr);  // the leaving below is not held
        EXPECT_EQ(lost, c.lost);
        ASSERT_TRUE(a->IsConnected() && b->IsConnected()) << (eb.empty() ? "neither met nor let go" : eb.back().Reason);
        EXPECT_EQ(ea.at(0).PlayerId, "G:b");
        EXPECT_EQ(eb.at(0).PlayerId, "G:a");
        // Once met, the hello said again is no message from outside the match.
        testing::internal::CaptureStderr();
        a->Disconnect();
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("dropped"), std::string::npos);
    }
}

// Headless games in step, each polled in a thread of its own: the connecting side hears the waiting side's hello
// and runs ahead to wait for its frames, while its own hello is lost six times. The waiting side, which has not
// named it and so tells no frames, still hears it well within the hello wait: the hello is said again while it waits.
// The link judges it: its hello wait is three quarters of the four seconds, and a side not heard within it is let go.
TEST(MatchLinkTest, AHelloLostWhileItsSideWaitsInStepIsSaidAgainAsItWaits) {
    constexpr int HelloWait = 4000 * 3 / 4;
    NetworkLink::SetLockstep(true);
    NetworkLink::SetLockstepWait(HelloWait + 1000);
    NetworkLink::SetHelloWait(HelloWait);
    std::atomic<int> lost{0};
    const DatagramRuleFor rule(LoseFirstHellos(lost, 6));
    MatchAddress address;
    address.Port = FreePort();
    std::string error;
    auto a = NetworkLink::Search(address, "G:a", "Ada", 2, error);
    auto b = NetworkLink::Search(address, "G:b", "Bea", 2, error);
    ASSERT_TRUE(a && b) << error;
    std::atomic<bool> aNamed{false}, bEnded{false}, stop{false};
    // The link's hello wait ends the polling one way or the other; this only guards against a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(HelloWait + 30000);
    // Each side polls until both are done; the waiting side then leaves, which frees the other from its wait.
    std::thread waiting([&] {
        while (!stop && std::chrono::steady_clock::now() < until) {
            a->Poll();
            aNamed = a->IsConnected();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        a->Disconnect();
    });
    std::thread connecting([&] {
        while (!stop && std::chrono::steady_clock::now() < until)
            for (auto& e : b->Poll()) bEnded = bEnded || e.Type == Kind::Disconnected;
    });
    while (!aNamed && !bEnded && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    waiting.join();
    connecting.join();
    FaultGame::SetDatagramRule(nullptr);
    NetworkLink::SetHelloWait(NetworkLink::HelloWaitMs);
    NetworkLink::SetLockstepWait(NetworkLink::LockstepWaitMs);
    NetworkLink::SetLockstep(false);
    EXPECT_EQ(lost, 6);
    EXPECT_TRUE(aNamed) << "the waiting side never heard the other's hello";
    EXPECT_FALSE(bEnded) << "the waiting side let the other go before its hello came";
}

// A connecting side whose every hello is lost is let go by the waiting side after the hello wait, and hears why
// soon after though that parting's first datagram is lost too, not only once the link's time-out has passed. The link
// judges "soon": its time-out is set to three seconds, so a parting not heard within them of the last hello reads as
// the connecting side's own time-out, whose words differ.
TEST(MatchLinkTest, AConnectionLetGoHearsItThoughThePartingIsLostOnce) {
    constexpr int HelloWait = 1000;
    const HelloWaitFor wait(HelloWait);
    NetworkLink::SetTimeout(3000);
    MatchAddress address;
    address.Port = FreePort();
    std::atomic<int> partingsLost{0};
    const DatagramRuleFor rule([&](int socket, std::string_view bytes) {
        FaultGame::DatagramFate fate;
        const bool parting = FromPort(socket, address.Port) && CarriesSaidNothing(bytes);
        fate.lost = CarriesHello(bytes) || (parting && partingsLost == 0);
        partingsLost += parting && fate.lost;
        return fate;
    });
    std::string error;
    auto a = NetworkLink::Search(address, "G:a", "Ada", 2, error);
    auto b = NetworkLink::Search(address, "G:b", "Bea", 2, error);
    ASSERT_TRUE(a && b) << error;
    std::vector<MatchEvent> ea, eb;
    testing::internal::CaptureStderr();
    // The link's hello wait and time-out end the polling one way or the other; the span only guards against a hang.
    PollBothFor(*a, *b, ea, eb, std::chrono::milliseconds(HelloWait + 30000),
                [&] { return !eb.empty() && eb.back().Type == Kind::Disconnected; });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("did not say who it is"), std::string::npos) << log;
    EXPECT_EQ(partingsLost, 1);
    EXPECT_TRUE(ea.empty());
    EXPECT_TRUE(a->IsWaiting());
    ASSERT_EQ(eb.size(), 2u);
    EXPECT_EQ(eb[0].Type, Kind::Connected);  // the waiting side's hello came
    EXPECT_EQ(eb[1].Type, Kind::Disconnected);
    EXPECT_EQ(eb[1].Reason, "the waiting player did not hear this one say who it is in time");
}

// The other way round: every hello of the waiting side is lost, so the connecting side, which the waiting side has
// named, lets it go after its hello wait. Each side says so in its own words.
TEST(MatchLinkTest, AWaitingSideLetGoIsToldSoInItsOwnWords) {
    constexpr int HelloWait = 1000;
    const HelloWaitFor wait(HelloWait);
    MatchAddress address;
    address.Port = FreePort();
    const DatagramRuleFor rule([](int, std::string_view bytes) {
        FaultGame::DatagramFate fate;
        fate.lost = bytes.find("\nG:a\nAda") != std::string_view::npos;
        return fate;
    });
    std::string error;
    auto a = NetworkLink::Search(address, "G:a", "Ada", 2, error);
    auto b = NetworkLink::Search(address, "G:b", "Bea", 2, error);
    ASSERT_TRUE(a && b) << error;
    std::vector<MatchEvent> ea, eb;
    PollBothFor(*a, *b, ea, eb, std::chrono::milliseconds(HelloWait + 5000),
                [&] { return !eb.empty() && !ea.empty() && ea.back().Type == Kind::Disconnected; });
    ASSERT_EQ(eb.size(), 1u);
    EXPECT_EQ(eb[0].Type, Kind::Disconnected);
    EXPECT_EQ(eb[0].Reason, "the waiting player did not say who it is in time");
    ASSERT_EQ(ea.size(), 2u);
    EXPECT_EQ(ea[0].Type, Kind::Connected);  // the connecting side's hello came
    EXPECT_EQ(ea[1].Type, Kind::Disconnected);
    EXPECT_EQ(ea[1].Reason, "the player who joined did not hear this one say who it is in time");
}

// A side that leaves says why in its parting, which comes with the leaving itself: the other side is told the reason
// however the link treats what was sent just before it (the message lost: the other side waits a moment for it; or
// come with the parting, the other side held still meanwhile: it comes first) or the parting's own first datagram
// (lost: it is said again, and the leaving side waits a moment for the other to take it). The other side polls in a
// thread of its own, as another game would; a parting that never comes is a time-out there, a few seconds on.
TEST(MatchLinkTest, TheReasonALeavingSideGivesComesWithItsLeavingHoweverTheLinkTreatsIt) {
    enum class Fate { OtherHeld, LastMessageLost, PartingLostOnce };
    const struct {
        Fate fate;
        const char* name;
        Parting why;
    } cases[] = {
        {Fate::OtherHeld, "the other side held still as the side leaves", {Parting::Why::HeardNothing, 15}},
        {Fate::LastMessageLost, "the message before the parting lost", {Parting::Why::TooSlow}},
        {Fate::PartingLostOnce, "the parting's first datagram lost", {Parting::Why::HeardNothing, 20}},
    };
    const std::string marker = "the last message before the parting";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkLink::SetTimeout(3000);
        const uint16_t leaving = FreePort();  // a waits at the address
        MetPair pair = Meet(leaving);
        NetworkLink::SetTimeout(NetworkLink::TimeoutMs);
        NetworkLink *a = pair.a.get(), *b = pair.b.get();
        ASSERT_TRUE(a && b && a->IsConnected() && b->IsConnected());
        // A few messages each way first, as a match has sent before it ends: the round trips are measured.
        std::vector<MatchEvent> ea, eb;
        for (int i = 0; i < 20; ++i) {
            a->Send(Message, sizeof Message, true);
            b->Send(Message, sizeof Message, true);
            PollBoth(*a, *b, ea, eb, [&] { return ea.size() > size_t(i) && eb.size() > size_t(i); });
        }
        eb.clear();
        std::atomic<int> lost{0};
        const DatagramRuleFor rule([&](int socket, std::string_view bytes) {
            FaultGame::DatagramFate fate;
            fate.lost = c.fate == Fate::LastMessageLost ? bytes.find(marker) != std::string_view::npos
                        : c.fate == Fate::PartingLostOnce ? FromPort(socket, leaving) && SaysParting(bytes) && lost == 0
                                                          : false;
            lost += fate.lost;
            return fate;
        });
        std::atomic<bool> left{false};
        std::thread other([&] {
            while (c.fate == Fate::OtherHeld && !left) std::this_thread::yield();
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            bool gone = false;
            while (!gone && std::chrono::steady_clock::now() < until)
                for (auto& e : b->Poll()) {
                    gone = gone || e.Type == Kind::Disconnected;
                    eb.push_back(std::move(e));
                }
        });
        EXPECT_TRUE(a->Send(reinterpret_cast<const uint8_t*>(marker.data()), marker.size(), true));
        const auto leftFrom = std::chrono::steady_clock::now();
        a->Leave(c.why);
        const double leaveTook = std::chrono::duration<double>(std::chrono::steady_clock::now() - leftFrom).count();
        left = true;
        other.join();
        FaultGame::SetDatagramRule(nullptr);
        if (c.fate != Fate::OtherHeld) {
            EXPECT_GE(lost, 1);
        }
        ASSERT_FALSE(eb.empty());
        EXPECT_EQ(eb.back().Type, Kind::Disconnected);
        EXPECT_EQ(eb.back().Reason, c.why.Told());
        EXPECT_FALSE(eb.back().Left);
        const bool came = std::any_of(eb.begin(), eb.end(), [&](const MatchEvent& e) {
            return e.Type == Kind::Data && std::string(e.Bytes.begin(), e.Bytes.end()) == marker;
        });
        EXPECT_EQ(came, c.fate != Fate::LastMessageLost);
        std::printf("%s: told \"%s\"; the last message %s; the leaving took %.3f s\n", c.name, eb.back().Reason.c_str(),
                    came ? "came" : "did not come", leaveTook);
    }
}

// Two games on a machine that grows busy once they have met: each polls in a thread of its own, a few
// milliseconds apart while they meet, then the other side answers only every 30 ms, so round trips grow. The
// host sends an unreliable message each frame (as its pings go) and the other sends each back the same way: from
// the link's first seconds on, they come back.
TEST(MatchLinkTest, UnreliableMessagesStillTravelWhenRoundTripsGrow) {
    NetworkLink::SetLockstep(true);
    MatchAddress address;
    address.Port = FreePort();
    std::string error;
    auto host = NetworkLink::Search(address, "G:a", "Ada", 2, error);
    auto other = NetworkLink::Search(address, "G:b", "Bea", 2, error);
    ASSERT_TRUE(host && other) << error;
    using std::chrono::milliseconds;
    std::atomic<bool> met{false}, stop{false};
    std::thread echo([&] {
        while (!stop) {
            for (auto& e : other->Poll())
                if (e.Type == Kind::Data) other->Send(e.Bytes.data(), e.Bytes.size(), false);
            std::this_thread::sleep_for(milliseconds(met ? 30 : 5));
        }
    });
    const auto meetBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(host->IsConnected() && other->IsConnected()) && std::chrono::steady_clock::now() < meetBy) {
        host->Poll();
        std::this_thread::sleep_for(milliseconds(5));
    }
    met = true;
    int sent = 0, back = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        for (auto& e : host->Poll()) back += e.Type == Kind::Data;
        sent += host->Send(Message, 8, false);
    }
    // The last ones have time to come back.
    const auto drain = std::chrono::steady_clock::now() + milliseconds(500);
    while (std::chrono::steady_clock::now() < drain && back < sent)
        for (auto& e : host->Poll()) back += e.Type == Kind::Data;
    stop = true;
    echo.join();
    EXPECT_GT(sent, 20);
    EXPECT_GE(back, sent * 9 / 10) << "of " << sent << " sent";
    NetworkLink::SetLockstep(false);
}

TEST(MatchLinkTest, HostOptionsTakeThePlayerAndTheMatchAddress) {
    std::string error;
    const char* good[] = {"zell", "--player", "Ada Lovelace", "--match-address", "10.0.0.2:5000"};
    auto o = HostOptions::Parse(5, good, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->Player, "Ada Lovelace");
    EXPECT_EQ(o->MatchAddress, "10.0.0.2:5000");
    const std::vector<std::vector<const char*>> bad = {
        {"zell", "--player"}, {"zell", "--player", "tab\there"}, {"zell", "--match-address", "nohost"},
        {"zell", "--match-address", "h:70000"}, {"zell", "--match-address="}};
    for (const auto& args : bad) {
        EXPECT_FALSE(HostOptions::Parse(int(args.size()), args.data(), error)) << args.back();
        EXPECT_FALSE(error.empty());
    }
}


// A bare ENet side speaking the link's wire by hand: it waits at the address or connects to it, and sends what the
// test says on the channel it says.
struct HandPeer {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    HandPeer(const MatchAddress& address, bool waits) {
        ENetAddress at{};
        enet_address_set_host(&at, address.Host.c_str());
        at.port = address.Port;
        host = waits ? enet_host_create(&at, 1, 3, 0, 0) : enet_host_create(nullptr, 1, 3, 0, 0);
        if (host && !waits) peer = enet_host_connect(host, &at, 3, 0);
    }
    ~HandPeer() {
        if (host) enet_host_destroy(host);
    }
    void Send(uint8_t channel, const std::string& bytes) {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(peer, channel, packet) != 0) enet_packet_destroy(packet);
        enet_host_flush(host);
    }
    // Services it (with the link's polls between, their events kept) until it is connected.
    bool Connect(MatchLink& link, std::vector<MatchEvent>& events) {
        for (int i = 0; i < 400; ++i) {
            for (auto& e : link.Poll()) events.push_back(std::move(e));
            ENetEvent e;
            while (enet_host_service(host, &e, 5) > 0) {
                if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
                if (e.type == ENET_EVENT_TYPE_CONNECT) {
                    peer = e.peer;
                    return true;
                }
            }
        }
        return false;
    }
    void Service() {
        ENetEvent e;
        while (enet_host_service(host, &e, 0) > 0)
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    }
};

// ENet keeps the order of each channel, not across them: a peer's first race messages (channel 0, and 1) may come
// before its hello (the control channel). Whichever side the link is, they are kept and come after the arrival, in
// their order; nothing is counted dropped.
TEST(MatchLinkTest, RaceMessagesThatOvertakeThePeersHelloComeAfterItsArrival) {
    NetworkLink::SetLockstep(false);
    for (const bool linkWaits : {true, false}) {
        SCOPED_TRACE(linkWaits ? "the link waits" : "the link connects");
        MatchAddress address;
        address.Port = FreePort();
        std::string error;
        std::unique_ptr<HandPeer> hand;
        std::unique_ptr<NetworkLink> link;
        if (linkWaits) {
            link = NetworkLink::Search(address, "G:a", "Ada", 2, error);
            hand = std::make_unique<HandPeer>(address, false);
        } else {
            hand = std::make_unique<HandPeer>(address, true);
            link = NetworkLink::Search(address, "G:a", "Ada", 2, error);
        }
        ASSERT_TRUE(link) << error;
        std::vector<MatchEvent> events;
        ASSERT_TRUE(hand->Connect(*link, events));
        const std::string first(36, '\0'), second = std::string(1, '\2') + std::string(35, '\0');
        hand->Send(0, first);
        hand->Send(0, second);
        hand->Send(1, "u");
        for (int i = 0; i < 20; ++i) {
            for (auto& e : link->Poll()) events.push_back(std::move(e));
            hand->Service();
        }
        EXPECT_TRUE(events.empty());
        hand->Send(2, std::string(NetworkLink::HelloWord) + "\n2\nG:b\nBea");
        testing::internal::CaptureStderr();
        StepUntil(
            [&] {
                for (auto& e : link->Poll()) events.push_back(std::move(e));
                hand->Service();
            },
            [&] { return events.size() >= 4; });
        ASSERT_EQ(events.size(), 4u);
        EXPECT_EQ(events[0].Type, Kind::Connected);
        EXPECT_EQ(events[0].PlayerId, "G:b");
        for (size_t i = 1; i < 4; ++i) {
            EXPECT_EQ(events[i].Type, Kind::Data);
            EXPECT_EQ(events[i].PlayerId, "G:b");
        }
        EXPECT_EQ(events[1].Bytes, std::vector<uint8_t>(first.begin(), first.end()));
        EXPECT_EQ(events[2].Bytes, std::vector<uint8_t>(second.begin(), second.end()));
        EXPECT_FALSE(events[3].Reliable);
        link.reset();
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("dropped"), std::string::npos);
    }
}

// The link's time-out is one figure, its own clock beside ENet's: a peer that stops for less keeps the match (the
// link heard its heartbeat before), one that stops for good is reported lost no sooner than the time-out and within
// it plus a second; that one, back, is told at once that the other let it go.
TEST(MatchLinkTest, APeerSilentForTheTimeOutIsLostWithinItAndAShorterStallKeepsTheMatch) {
    using std::chrono::milliseconds;
    using Clock = std::chrono::steady_clock;
    constexpr int Timeout = 1500;
    NetworkLink::SetLockstep(false);
    NetworkLink::SetTimeout(Timeout);
    auto [a, b] = Meet();
    NetworkLink::SetTimeout(NetworkLink::TimeoutMs);
    ASSERT_TRUE(a && b && a->IsConnected() && b->IsConnected());
    const auto pollFor = [](MatchLink& link, milliseconds span, std::vector<MatchEvent>& events) {
        const auto until = Clock::now() + span;
        while (Clock::now() < until && events.empty()) {
            for (auto& e : link.Poll()) events.push_back(std::move(e));
            std::this_thread::sleep_for(milliseconds(10));
        }
    };
    // b stalls for two thirds of the time-out, twice, a polling all along; b polls a moment between.
    for (int stall = 0; stall < 2; ++stall) {
        std::vector<MatchEvent> ea, eb;
        pollFor(*a, milliseconds(Timeout * 2 / 3), ea);
        EXPECT_TRUE(ea.empty());
        pollFor(*b, milliseconds(100), eb);
        EXPECT_TRUE(eb.empty());
        EXPECT_TRUE(a->IsConnected() && b->IsConnected());
    }
    // b is gone for good (it never polls again): a is told once the time-out has passed, never before, and at its
    // first poll after it. Its first poll here reads the last b sent, so the time-out has surely passed for a poll
    // begun the time-out after that one ended: how many of those a takes before it is told is the link's doing, not
    // how long this thread ran.
    std::vector<MatchEvent> ea;
    const auto silentFrom = Clock::now();
    for (auto& e : a->Poll()) ea.push_back(std::move(e));
    const auto passed = Clock::now() + milliseconds(Timeout);
    int pollsAfter = 0;
    for (const auto until = passed + milliseconds(30000); ea.empty() && Clock::now() < until;) {
        pollsAfter += Clock::now() >= passed;
        for (auto& e : a->Poll()) ea.push_back(std::move(e));
        std::this_thread::sleep_for(milliseconds(10));
    }
    const auto told = Clock::now() - silentFrom;
    ASSERT_EQ(ea.size(), 1u);
    EXPECT_EQ(ea[0].Type, Kind::Disconnected);
    EXPECT_EQ(ea[0].Reason, "the connection timed out");
    EXPECT_GE(told, milliseconds(Timeout - 100));
    EXPECT_LE(pollsAfter, 1) << "polls taken after the time-out had passed before the link said so";
    // b, back after it, is told at its first poll, in its own words: the other let it go.
    const auto eb = b->Poll();
    ASSERT_EQ(eb.size(), 1u);
    EXPECT_EQ(eb[0].Type, Kind::Disconnected);
    EXPECT_EQ(eb[0].Reason, "the other game heard nothing from this one for 2 s and let it go");
}

// A game held still past the other's time-out (as a stopped process is) while what the other sent meanwhile, its parting
// too, was lost after the hold's first moments (as a full socket buffer drops it): what did come waits on the socket as
// if fresh. Back, the held game is told at its first poll, in its own words, that the other let it go, rather than
// racing on against what is left of the other; the other said the connection timed out. In step and not.
TEST(MatchLinkTest, AGameHeldPastTheOthersTimeOutIsToldAtOnceThatTheOtherLetItGo) {
    using std::chrono::milliseconds;
    constexpr int Timeout = 2000, Held = 2600, LostAfter = 200;
    for (const bool inStep : {false, true}) {
        SCOPED_TRACE(inStep ? "in step" : "not in step");
        NetworkLink::SetLockstep(inStep);
        NetworkLink::SetLockstepWait(Timeout + 3000);
        NetworkLink::SetTimeout(Timeout);
        const uint16_t other = FreePort();  // a, which waits at the address
        MetPair pair = Meet(other);
        NetworkLink::SetTimeout(NetworkLink::TimeoutMs);
        NetworkLink *a = pair.a.get(), *b = pair.b.get();
        ASSERT_TRUE(a && b && a->IsConnected() && b->IsConnected());
        std::atomic<bool> overflowing{false}, back{false};
        const DatagramRuleFor rule([&](int socket, std::string_view) {
            FaultGame::DatagramFate fate;
            fate.lost = FromPort(socket, other) ? bool(overflowing) : bool(back);
            return fate;
        });
        // a polls until its own time-out lets b go, however late its thread runs: what b sends once back (its own
        // parting) is lost, so a hears of b only by its time-out.
        std::vector<MatchEvent> ea;
        std::thread ta([&] {
            for (const auto until = std::chrono::steady_clock::now() + milliseconds(30000);
                 a->IsConnected() && std::chrono::steady_clock::now() < until;)
                for (auto& e : a->Poll()) ea.push_back(std::move(e));
        });
        // Both run a while, b sending a reliable message each poll (as a game does), then b is held.
        const auto runUntil = std::chrono::steady_clock::now() + milliseconds(300);
        while (std::chrono::steady_clock::now() < runUntil) {
            b->Send(Message, sizeof Message, true);
            EXPECT_TRUE(b->Poll().empty());
        }
        std::this_thread::sleep_for(milliseconds(LostAfter));
        overflowing = true;
        std::this_thread::sleep_for(milliseconds(Held - LostAfter));
        back = true;
        const auto first = b->Poll();
        ta.join();
        FaultGame::SetDatagramRule(nullptr);
        NetworkLink::SetLockstepWait(NetworkLink::LockstepWaitMs);
        NetworkLink::SetLockstep(false);
        ASSERT_FALSE(ea.empty());
        EXPECT_EQ(ea.back().Type, Kind::Disconnected);
        EXPECT_EQ(ea.back().Reason, "the connection timed out");
        ASSERT_FALSE(first.empty()) << "nothing at the first poll back";
        EXPECT_EQ(first.back().Type, Kind::Disconnected);
        EXPECT_EQ(first.back().Reason, "the other game heard nothing from this one for 2 s and let it go");
        EXPECT_FALSE(b->IsConnected());
    }
}

// A game held still inside a wait of its link, past the other's time-out: here, inside its wait for the other's frames
// (as while both load a level), as the network library answers a message of the other's there. What the other sent in
// the hold's first moments waits on the socket as if fresh, the rest (its parting too) is lost. The poll the hold fell in
// tells, in the held game's own words, that the other let it go; before, the game read what waited as the other still
// there and raced on until its own time-out.
TEST(MatchLinkTest, AGameHeldInsideAWaitOfItsLinkIsToldAtOnceThatTheOtherLetItGo) {
    using std::chrono::milliseconds;
    constexpr int Timeout = 2000, Held = 2600, LostAfter = 200;
    NetworkLink::SetLockstep(true);
    NetworkLink::SetLockstepWait(Timeout + 3000);
    NetworkLink::SetTimeout(Timeout);
    const uint16_t aPort = FreePort();  // a waits at the address
    MetPair pair = Meet(aPort);
    NetworkLink::SetTimeout(NetworkLink::TimeoutMs);
    NetworkLink *a = pair.a.get(), *b = pair.b.get();
    ASSERT_TRUE(a && b && a->IsConnected() && b->IsConnected());
    const std::regex frameCount("F[0-9]+ [0-9]+");
    std::atomic<bool> aStill{false}, muted{false}, armed{false}, holding{false}, held{false}, stop{false};
    std::mutex aInUse;
    // Armed, b's first datagram that is none of its frame counts (the network library's answer to a's message, sent
    // inside b's wait) holds b there; a runs on meanwhile.
    const DatagramRuleFor rule([&](int socket, std::string_view bytes) {
        FaultGame::DatagramFate fate;
        const bool fromA = FromPort(socket, aPort);
        fate.lost = fromA && muted;
        if (!fromA && armed && !std::regex_search(std::string(bytes), frameCount) && armed.exchange(false)) {
            holding = true;
            aStill = false;
            std::this_thread::sleep_for(milliseconds(LostAfter));
            muted = true;
            std::this_thread::sleep_for(milliseconds(Held - LostAfter));
            held = true;
        }
        return fate;
    });
    std::vector<MatchEvent> ea, heldPoll;
    std::atomic<bool> heldPollSeen{false};
    std::thread ta([&] {
        while (!stop && a->IsConnected()) {
            std::lock_guard lock(aInUse);
            if (!aStill)
                for (auto& e : a->Poll()) ea.push_back(std::move(e));
        }
    });
    std::thread tb([&] {
        while (!stop && b->IsConnected()) {
            auto events = b->Poll();
            if (held) {
                heldPoll = std::move(events);
                heldPollSeen = true;
                return;
            }
        }
    });
    std::this_thread::sleep_for(milliseconds(300));
    aStill = true;  // a's frames stop: b's run ahead and wait for them
    std::this_thread::sleep_for(milliseconds(300));
    armed = true;
    for (int i = 0; i < 30 && !holding; ++i) {
        {
            std::lock_guard lock(aInUse);
            a->Send(Message, sizeof Message, true);
        }
        std::this_thread::sleep_for(milliseconds(100));
    }
    for (int i = 0; i < 1000 && !heldPollSeen; ++i) std::this_thread::sleep_for(milliseconds(10));
    stop = true;
    ta.join();
    tb.join();
    NetworkLink::SetLockstepWait(NetworkLink::LockstepWaitMs);
    NetworkLink::SetLockstep(false);
    ASSERT_TRUE(holding) << "b was never held";
    ASSERT_TRUE(heldPollSeen) << "the held poll never returned";
    ASSERT_FALSE(ea.empty());
    EXPECT_EQ(ea.back().Type, Kind::Disconnected);
    EXPECT_EQ(ea.back().Reason, "the connection timed out");
    ASSERT_FALSE(heldPoll.empty()) << "nothing at the poll the hold fell in";
    EXPECT_EQ(heldPoll.back().Type, Kind::Disconnected);
    EXPECT_EQ(heldPoll.back().Reason, "the other game heard nothing from this one for 2 s and let it go");
    EXPECT_FALSE(b->IsConnected());
}

// A peer's parting is shown only where it can be true: a search's reasons while the peer has sent nothing but its hello,
// a race's once it has sent more, a wait no longer than the longest that can run out (the link's 30 s); anything else,
// forged or garbled, reads as the peer leaving. A hand-made peer says each, as its disconnection's data or as the link's
// own parting; a parting that does not read as one is no parting, and the match goes on. What reads as the peer leaving
// says that it left on purpose; nothing else does.
TEST(MatchLinkTest, APartingsReasonIsShownOnlyWhereItCanBeTrue) {
    NetworkLink::SetLockstep(false);
    const std::string left = "the peer left", timedOut = "the connection timed out";
    enum Moment { Search, Match };
    const struct {
        Moment moment;
        uint32_t data;
        std::string told;
    } cases[] = {
        {Search, 2, "the waiting player is of another player group"},
        {Search, 3, "the waiting player is in a match"},
        {Search, 4, "the player who joined did not hear this one say who it is in time"},
        {Search, 6, left},
        {Search, 7 | 15 << 8, left},
        {Search, 1, left},
        {Search, 0, timedOut},
        {Match, 2, left},
        {Match, 3, left},
        {Match, 4, left},
        {Match, 6, "the connection is too slow for a race"},
        {Match, 7 | 15 << 8, "the other game heard nothing from this one for 15 s and let it go"},
        {Match, 7 | 20 << 8, "the other game heard nothing from this one for 20 s and let it go"},
        {Match, 7 | 30 << 8, "the other game heard nothing from this one for 30 s and let it go"},
        {Match, 7 | 31 << 8, left},
        {Match, 7 | 60 << 8, left},
        {Match, 7 | 180 << 8, left},
        {Match, 7, left},
        {Match, 0xffffff07, left},
        {Match, 6 | 1 << 8, left},
        {Match, 8, left},
        {Match, 0x12345678, left},
        {Match, 5, timedOut},
        {Match, 0, timedOut},
        {Match, 1, left},
    };
    MatchAddress address;
    address.Port = FreePort();
    const auto meet = [&](Moment moment, std::unique_ptr<NetworkLink>& link, std::unique_ptr<HandPeer>& hand,
                          std::vector<MatchEvent>& events) {
        std::string error;
        link = NetworkLink::Search(address, "G:a", "Ada", 2, error);
        hand = std::make_unique<HandPeer>(address, false);
        if (!link || !hand->Connect(*link, events)) return false;
        hand->Send(2, std::string(NetworkLink::HelloWord) + "\n2\nG:b\nBea");
        if (moment == Match) hand->Send(0, std::string(36, '\0'));
        StepUntil(
            [&] {
                for (auto& e : link->Poll()) events.push_back(std::move(e));
                hand->Service();
            },
            [&] { return events.size() >= (moment == Match ? 2u : 1u); });
        return events.size() == (moment == Match ? 2u : 1u);
    };
    const auto departure = [](NetworkLink& link, HandPeer& hand) {
        std::optional<MatchEvent> gone;
        StepUntil(
            [&] {
                for (auto& e : link.Poll())
                    if (e.Type == Kind::Disconnected && !gone) gone = e;
                hand.Service();
            },
            [&] { return gone.has_value(); });
        return gone.value_or(MatchEvent{Kind::Data, {}, {}, {}, "(nothing)"});
    };
    const auto toldAtLast = [&](NetworkLink& link, HandPeer& hand) { return departure(link, hand).Reason; };
    for (const auto& c : cases)
        for (const bool said : {false, true}) {
            SCOPED_TRACE(std::string(c.moment == Search ? "in the search" : "in the match") + ", " +
                         (said ? "the link's parting" : "the disconnection's data") + " " + std::to_string(c.data));
            std::unique_ptr<NetworkLink> link;
            std::unique_ptr<HandPeer> hand;
            std::vector<MatchEvent> events;
            ASSERT_TRUE(meet(c.moment, link, hand, events));
            if (said) {
                hand->Send(2, "P" + std::to_string(c.data) + " " + (c.moment == Match ? "1" : "0"));
            } else {
                enet_peer_disconnect(hand->peer, c.data);
                enet_host_flush(hand->host);
            }
            const MatchEvent gone = departure(*link, *hand);
            EXPECT_EQ(gone.Reason, c.told);
            EXPECT_EQ(gone.Left, c.told == left);
        }
    // Said by a peer that waits at the address, a hello not heard is in the words of the side that connects.
    {
        auto hand = std::make_unique<HandPeer>(address, true);
        std::string error;
        auto link = NetworkLink::Search(address, "G:a", "Ada", 2, error);
        std::vector<MatchEvent> events;
        ASSERT_TRUE(link && hand->Connect(*link, events));
        hand->Send(2, std::string(NetworkLink::HelloWord) + "\n2\nG:b\nBea");
        enet_peer_disconnect(hand->peer, 4);
        enet_host_flush(hand->host);
        EXPECT_EQ(toldAtLast(*link, *hand), "the waiting player did not hear this one say who it is in time");
    }
    // Not a parting: the match goes on.
    for (const char* text : {"P", "P7", "P-1 0", "P+7 0", "P7 x", "P4294967296 0", "P7 0 0", "P 7 0", "P99999999999999999999 0"}) {
        SCOPED_TRACE(text);
        std::unique_ptr<NetworkLink> link;
        std::unique_ptr<HandPeer> hand;
        std::vector<MatchEvent> events;
        ASSERT_TRUE(meet(Match, link, hand, events));
        hand->Send(2, text);
        hand->Send(0, std::string(36, '\1'));
        StepUntil(
            [&] {
                for (auto& e : link->Poll()) events.push_back(std::move(e));
                hand->Service();
            },
            [&] { return events.size() >= 3; });
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[2].Type, Kind::Data);
        EXPECT_TRUE(link->IsConnected());
    }
}

// Over a link that loses a fifth of its datagrams, each way, a game that leaves is heard leaving, for its reason, in at
// least 99 of 100 leavings (not told that the connection timed out, seconds later), and soon: the other game is told
// within a second of its frames from the leaving, and the leaving itself holds the leaving game's frames a moment at
// most (it says its parting no more than a second's worth of times). Both are counted, not timed, so that a busy
// machine, which runs fewer polls and sayings in the same time, never changes the verdict. The games run in step, as
// headless ones do, each polling in a thread of its own once a frame (a sixtieth of a second: ENet's round trips, and
// the times it waits to send a lost message again, are a game's), so that each sends a frame count reliably every poll
// and reliable messages are always on the way when one leaves; the leaving one also sends a reliable message every
// poll, as a game's race does. ZELL_LEAVINGS sets how many (100 unset), ZELL_LOSS_PERCENT the share of the datagrams
// lost (20 unset).
TEST(MatchLinkTest, APartingReachesTheOtherGameOverALinkThatLosesAFifthOfItsDatagrams) {
    using std::chrono::milliseconds;
    using Clock = std::chrono::steady_clock;
    const char* wanted = std::getenv("ZELL_LEAVINGS");
    const int leavings = wanted ? std::max(1, std::atoi(wanted)) : 100;
    constexpr int Timeout = 3000;
    constexpr auto Frame = std::chrono::microseconds(16'667);
    constexpr int FramesASecond = 60;
    // A parting is said again every 20 ms while its side leaves.
    constexpr int SayingsASecond = 50;
    constexpr double PathMs = 10;  // each way
    const char* share = std::getenv("ZELL_LOSS_PERCENT");
    const uint64_t LossPercent = share ? uint64_t(std::clamp(std::atoi(share), 0, 100)) : 20;
    const Parting whys[] = {{}, {Parting::Why::TooSlow}, {Parting::Why::HeardNothing, 15}};
    std::atomic<uint64_t> datagrams{0};
    std::atomic<bool> lossy{false};
    std::atomic<int64_t> lost{0};
    // The partings said, lost ones too, by the port of the side that said them.
    std::mutex sayingsMutex;
    std::map<uint16_t, int> sayings;
    const auto sayingsFrom = [&](uint16_t port) {
        std::lock_guard lock(sayingsMutex);
        return sayings[port];
    };
    const DatagramRuleFor rule([&](int socket, std::string_view bytes) {
        if (bytes.find('P') != std::string_view::npos && SaysParting(bytes)) {
            sockaddr_in at{};
            socklen_t size = sizeof at;
            if (::getsockname(socket, reinterpret_cast<sockaddr*>(&at), &size) == 0) {
                std::lock_guard lock(sayingsMutex);
                ++sayings[ntohs(at.sin_port)];
            }
        }
        // A fifth, by a hash of the datagram's number: the same share whichever thread sends.
        uint64_t x = datagrams.fetch_add(1) + 0x9e3779b97f4a7c15ull;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        FaultGame::DatagramFate fate;
        fate.lost = lossy && (x ^ (x >> 31)) % 100 < LossPercent;
        fate.holdMs = lossy && !fate.lost ? PathMs : 0;
        lost += fate.lost;
        return fate;
    });
    NetworkLink::SetLockstepWait(Timeout + 1000);
    // One leaving: both games run a while, then the first (which waits at the port given) leaves; what the other was
    // told, after how many of its frames from the leaving, and how many times the leaving side said its parting. The
    // wall clock's figures only go to the report.
    struct Told {
        std::string reason;
        int64_t frames = -1;
        int sayings = 0;
        double after = -1, leave = 0;
    };
    const auto leaveOnce = [&](NetworkLink& a, NetworkLink& b, uint16_t port, const Parting& why) {
        Told told;
        std::optional<Clock::time_point> toldAt;
        std::atomic<int64_t> polls{0}, pollsAtLeave{-1};
        std::thread other([&] {
            // One poll a frame at most: a frame missed on a busy machine is not made up with polls in a row.
            const auto until = Clock::now() + milliseconds(Timeout + 2000);
            for (auto frame = Clock::now(); b.IsConnected() && Clock::now() < until;
                 std::this_thread::sleep_until(frame = std::max(frame + Frame, Clock::now()))) {
                for (auto& e : b.Poll())
                    if (e.Type == Kind::Disconnected) {
                        toldAt = Clock::now();
                        told.reason = e.Reason;
                        told.frames = polls - pollsAtLeave;
                    }
                ++polls;
            }
        });
        const auto runUntil = Clock::now() + milliseconds(150);
        for (auto frame = Clock::now(); Clock::now() < runUntil && a.IsConnected(); std::this_thread::sleep_until(frame += Frame)) {
            a.Send(Message, sizeof Message, true);
            a.Poll();
        }
        const int saidBefore = sayingsFrom(port);
        pollsAtLeave = polls.load();
        const auto leftAt = Clock::now();
        a.Leave(why);
        told.leave = std::chrono::duration<double>(Clock::now() - leftAt).count();
        told.sayings = sayingsFrom(port) - saidBefore;
        other.join();
        if (toldAt) told.after = std::chrono::duration<double>(*toldAt - leftAt).count();
        return told;
    };
    // A few pairs at once, each at a port of its own; they meet over a clean link, out of step (a search in step waits a
    // little at each poll).
    constexpr int AtOnce = 5;
    int heard = 0, mostSayings = 0, sayingsSum = 0;
    int64_t mostFrames = 0;
    double longestLeave = 0, longestTold = 0, leaveSum = 0;
    std::vector<std::string> failures;
    for (int from = 0; from < leavings; from += AtOnce) {
        const int count = std::min(AtOnce, leavings - from);
        std::vector<MetPair> pairs;
        std::vector<uint16_t> ports;
        NetworkLink::SetTimeout(Timeout);
        NetworkLink::SetLockstep(false);
        for (int k = 0; k < count; ++k) {
            ports.push_back(FreePort());  // the first of the pair's, which waits there
            pairs.push_back(Meet(ports.back()));
        }
        NetworkLink::SetLockstep(true);
        NetworkLink::SetTimeout(NetworkLink::TimeoutMs);
        for (const auto& pair : pairs) ASSERT_TRUE(pair.a && pair.b && pair.a->IsConnected() && pair.b->IsConnected());
        lossy = true;
        std::vector<Told> told(static_cast<size_t>(count));
        std::vector<std::thread> games;
        for (int k = 0; k < count; ++k)
            games.emplace_back([&, k] {
                told[size_t(k)] = leaveOnce(*pairs[size_t(k)].a, *pairs[size_t(k)].b, ports[size_t(k)], whys[(from + k) % 3]);
            });
        for (auto& game : games) game.join();
        lossy = false;
        for (int k = 0; k < count; ++k) {
            const Told& t = told[size_t(k)];
            leaveSum += t.leave;
            longestLeave = std::max(longestLeave, t.leave);
            sayingsSum += t.sayings;
            mostSayings = std::max(mostSayings, t.sayings);
            if (t.reason == whys[(from + k) % 3].Told() && t.frames >= 0 && t.frames <= FramesASecond) {
                ++heard;
                mostFrames = std::max(mostFrames, t.frames);
                longestTold = std::max(longestTold, t.after);
            } else {
                failures.push_back("leaving " + std::to_string(from + k + 1) + ": told \"" + t.reason + "\" " + std::to_string(t.frames) +
                                   " frames (" + std::to_string(t.after) + " s) after it");
            }
        }
    }
    for (const auto& f : failures) std::printf("%s\n", f.c_str());
    std::printf("%d of %d leavings heard, for their reason, over a link losing %lld of %llu datagrams; the other game told %lld "
                "frames (%.3f s) after the leaving at most; the parting said %.1f times on average, %d at most; the leaving "
                "took %.3f s on average, %.3f s at most\n",
                heard, leavings, (long long)lost.load(), (unsigned long long)datagrams.load(), (long long)mostFrames, longestTold,
                double(sayingsSum) / leavings, mostSayings, leaveSum / leavings, longestLeave);
    EXPECT_GE(heard * 100, 99 * leavings);
    EXPECT_GE(sayingsSum, leavings) << "every leaving says its parting";
    EXPECT_LE(mostSayings, SayingsASecond);
}

// A reliable message that ENet cannot get through (every sending of it lost) while the two sides hear each other all
// along does not end the link at the link's time-out (ENet's own time-out is a backstop, three times that): the series'
// own waits end such a match, each side telling the other why. Here the side whose message is stuck then leaves, and
// the other is told so, for its reason.
TEST(MatchLinkTest, AReliableMessageThatCannotGetThroughDoesNotEndALinkThatIsHeard) {
    using std::chrono::milliseconds;
    constexpr int Timeout = 1200;
    NetworkLink::SetLockstep(false);
    NetworkLink::SetTimeout(Timeout);
    auto [a, b] = Meet();
    NetworkLink::SetTimeout(NetworkLink::TimeoutMs);
    ASSERT_TRUE(a && b && a->IsConnected() && b->IsConnected());
    const std::string stuck = "a reliable message every sending of which is lost";
    const DatagramRuleFor rule([&](int, std::string_view bytes) {
        FaultGame::DatagramFate fate;
        fate.lost = bytes.find(stuck) != std::string_view::npos;
        return fate;
    });
    EXPECT_TRUE(a->Send(reinterpret_cast<const uint8_t*>(stuck.data()), stuck.size(), true));
    std::vector<MatchEvent> ea, eb;
    // ENet sends it again on its doubling timer, and checks its own time-out only then: a time-out of the link's would
    // end the link within twice that.
    PollBothFor(*a, *b, ea, eb, milliseconds(Timeout * 5 / 2), [&] { return !ea.empty() || !eb.empty(); });
    FaultGame::SetDatagramRule(nullptr);
    EXPECT_TRUE(ea.empty()) << ea.front().Reason;
    EXPECT_TRUE(eb.empty());
    EXPECT_TRUE(a->IsConnected() && b->IsConnected());
    a->Leave({Parting::Why::TooSlow});
    PollBothFor(*a, *b, ea, eb, milliseconds(1000), [&] { return !eb.empty(); });
    ASSERT_EQ(eb.size(), 1u);
    EXPECT_EQ(eb[0].Reason, "the connection is too slow for a race");
}

// A search that leaves before the waiting side has heard its hello (every one lost) is let go by the waiting side at
// once, which answers it within a few of its polls after the parting went out (where it took a whole hello wait, it
// would poll hundreds of times); the leaving side then waits no longer (a saying or two more at most), and the waiting
// side holds no place for it until its hello wait runs out. Counted in the waiting side's polls and the leaving side's
// sayings, so a busy machine changes nothing.
TEST(MatchLinkTest, ASearchThatLeavesBeforeItNamedItselfIsLetGoAtOnce) {
    constexpr int HelloWait = 1000;
    const HelloWaitFor wait(HelloWait);
    NetworkLink::SetLockstep(false);
    MatchAddress address;
    address.Port = FreePort();
    // The waiting side's polls, as they stood when the leaving side first said its parting and when the waiting side
    // answered it (ENet's disconnection, "left on purpose"); the sayings after that answer.
    std::atomic<int64_t> polls{0}, saidAt{-1}, answeredAt{-1};
    std::atomic<int> saidAfter{0};
    const DatagramRuleFor rule([&](int socket, std::string_view bytes) {
        FaultGame::DatagramFate fate;
        fate.lost = CarriesHello(bytes);
        if (FromPort(socket, address.Port)) {
            if (answeredAt < 0 && saidAt >= 0 && CarriesParting(bytes, 1)) answeredAt = polls.load();
        } else if (SaysParting(bytes)) {
            if (saidAt < 0) saidAt = polls.load();
            saidAfter += answeredAt >= 0;
        }
        return fate;
    });
    std::string error;
    auto a = NetworkLink::Search(address, "G:a", "Ada", 2, error);
    auto b = NetworkLink::Search(address, "G:b", "Bea", 2, error);
    ASSERT_TRUE(a && b) << error;
    std::vector<MatchEvent> ea, eb;
    PollBothFor(*a, *b, ea, eb, std::chrono::milliseconds(3000), [&] { return b->IsConnected(); });
    ASSERT_TRUE(b->IsConnected());  // the waiting side's hello came
    std::atomic<bool> left{false};
    std::thread waiting([&] {
        // On until the other has left and this side has polled a few times since.
        for (int64_t after = 0; after < 3; after += left) {
            a->Poll();
            ++polls;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    b->Disconnect();
    left = true;
    waiting.join();
    testing::internal::CaptureStderr();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(HelloWait * 3 / 2);
    while (std::chrono::steady_clock::now() < until)
        for (auto& e : a->Poll()) ea.push_back(std::move(e));
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_GE(saidAt, 0) << "the leaving side said no parting";
    ASSERT_GE(answeredAt, 0) << "the waiting side never answered it";
    EXPECT_LE(answeredAt - saidAt, 5) << "polls of the waiting side before it answered";
    EXPECT_LE(saidAfter, 2) << "partings said after the answer";
    EXPECT_EQ(log.find("did not say who it is"), std::string::npos) << log;
    EXPECT_TRUE(ea.empty());
    EXPECT_TRUE(a->IsWaiting());
}
