#pragma once
// One race session against a scripted peer: the session's match is one side of an in-process link pair,
// the test speaks for the other side. The Documents folder, the store and the game service are fresh and
// the run loop's clock is virtual.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/RandomHelper.h"
#include "game/Multiplayer/RacePacket.h"
#include "game/Multiplayer/RaceSession.h"
#include "services/Progress/PlayerProgress.h"
#include "platform/foundation/Identifiers.h"
#include "platform/gameservice/GameService.h"
#include "platform/host/Folders.h"
#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/match/MatchLink.h"
#include "services/GameKit/GCMatchMaker.h"
#include "services/GameKit/GameCenterSession.h"

namespace ZellCore::Multiplayer::Testing {

using Quenby::APIs::GameKit::GCMatchMaker;
using S = RaceSessionState;

class SessionTest : public ::testing::Test {
protected:
    // The peer's id: "Z" sorts after every local id ("G:..."), so the local side hosts; "A" makes it the guest.
    void StartMatch(const std::string& peerId) {
        GCMatchMaker::SetLinkFactory([this, peerId](std::string&) -> std::unique_ptr<Platform::MatchLink> {
            auto& service = Platform::GameService::Shared();
            auto [mine, theirs] = Platform::MakeLoopbackPair(service.LocalPlayerId(), "Me", peerId, "Peer");
            peer = std::move(theirs);
            sessionLink = mine.get();
            return std::move(mine);
        });
        GCMatchMaker::FindAutoMatch(2, 0, nullptr);
        GCMatchMaker::Poll();  // the peer arrives: the match starts
        peer->Poll();
        this->peerId = peerId;
    }

    void SetUp() override {
        Platform::HostClock::SetVirtual(true);
        Platform::RunLoop::Main().Reset();
        documents = std::filesystem::temp_directory_path() / ("session-" + Platform::Uuid::NewString());
        std::filesystem::create_directories(documents);
        Platform::Folders::SetDocuments(documents.string());
        Platform::GameService::ResetShared();
        Quenby::Storage::KeyValueStore::DocumentsPath = documents.string();
        Quenby::Storage::KeyValueStore::Initialize();
        PlayerProgress::Load();
        Quenby::Utilities::RandomHelper::Initialize(7);
        PlayerProgress::VersusRating = PlayerProgress::VersusWins = PlayerProgress::VersusLosses = 0;
        Services::GameCenterSession::Reset();
        GCMatchMaker::Reset();
        GCMatchMaker::Init([](auto) { RaceSession::BeginMatch(); }, [](auto) { RaceSession::EndMatch("lost"); });
        RaceSession::RegisterCallbacks([this] { ++setupDone; }, [this](auto level) { started.push_back(level); },
                                       [this] { ++seriesOver; }, [this](const std::string& r) { lost.push_back(r); });
        clock.SetElapsedSeconds(1.0f / 60.0f);
        clock.SetTotalSeconds(0);
        lost.clear();
        started.clear();
        fromSession.clear();
        partings.clear();
        setupDone = seriesOver = 0;
    }
    void TearDown() override {
        GCMatchMaker::Reset();
        GCMatchMaker::SetLinkFactory(nullptr);
        RaceSession::RegisterCallbacks(nullptr, nullptr, nullptr, nullptr);
        Platform::GameService::ResetShared();
        Platform::RunLoop::Main().Reset();
        Platform::HostClock::SetVirtual(false);
        Platform::Folders::SetDocuments("");
        std::filesystem::remove_all(documents);
    }

    // The match ends for the reason the link gives, and whether the other player left, as the game has it.
    static void EndMatchesAsTheGameDoes() {
        GCMatchMaker::Init([](auto) { RaceSession::BeginMatch(); },
                           [](auto) { RaceSession::EndMatch(GCMatchMaker::DepartureReason, GCMatchMaker::DepartureLeft); });
    }
    // One frame of the game: the match is polled, then the session updates; the game clock moves on.
    void Frame() {
        GCMatchMaker::Poll();
        RaceSession::Update(clock);
        clock.SetTotalSeconds(clock.TotalSeconds() + clock.ElapsedSeconds());
        for (auto& e : peer->Poll()) {
            if (e.Type == Platform::MatchEvent::Kind::Disconnected) partings.push_back(e.Reason);
            if (e.Type == Platform::MatchEvent::Kind::Data)
                if (auto p = RacePacket::Decode(e.Bytes.data(), e.Bytes.size())) fromSession.push_back(*p);
        }
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    template <typename Done>
    bool FramesUntil(Done done, int limit = 2000) {
        for (int i = 0; i < limit && !done(); ++i) Frame();
        return done();
    }
    // The peer's racer runs until the race has run that long here, with a sample each frame (frames of
    // 0.25 s, to be quick).
    void PeerRaces(float seconds) {
        const float frame = clock.ElapsedSeconds();
        clock.SetElapsedSeconds(0.25f);
        RacePacket sample = RacePacket::Of(RaceMessageType::Sample);
        while (RaceSession::IsRacing() && RaceSession::StateTimer < seconds) {
            sample.Float1 = RaceSession::StateTimer;
            Tell(sample, false);
            Frame();
        }
        clock.SetElapsedSeconds(frame);
    }
    // From waiting for the ready messages to the race: both ready; as guest the peer echoes the pings (once
    // each) and acknowledges the latency, as host it sends a latency of 0.05 s. withTheStart: what the peer sends
    // right after its word of the start, before the session's next frame.
    void RaceStart(const std::function<void()>& withTheStart = nullptr) {
        RaceSession::SendType3();
        Tell(RacePacket::Of(RaceMessageType::Ready));
        if (RaceSession::IsHost) {
            ASSERT_TRUE(FramesUntil([&] {
                for (auto& p : fromSession)
                    if (p.MessageType() == RaceMessageType::Ping) {
                        Tell(p, false);
                        p.Type = -1;
                    }
                return Sent(RaceMessageType::Latency).has_value();
            }));
            fromSession.clear();
            Tell(RacePacket::Of(RaceMessageType::LatencyAck));
        } else {
            RacePacket latency = RacePacket::Of(RaceMessageType::Latency);
            latency.Float1 = 0.05f;
            Tell(latency);
        }
        if (withTheStart) withTheStart();
        ASSERT_TRUE(FramesUntil([&] { return RaceSession::IsRacing(); }));
    }
    void Tell(const RacePacket& p, bool reliable = true) {
        const auto bytes = p.Encode();
        peer->Send(bytes.data(), bytes.size(), reliable);
    }
    // The last message of a type the session sent, if any; Taken clears what was seen.
    std::optional<RacePacket> Sent(RaceMessageType type) const {
        for (auto it = fromSession.rbegin(); it != fromSession.rend(); ++it)
            if (it->MessageType() == type) return *it;
        return std::nullopt;
    }
    int SentCount(RaceMessageType type) const {
        int n = 0;
        for (const auto& p : fromSession) n += p.MessageType() == type;
        return n;
    }
    static RacePacket Hello(int32_t maskA = 0x3FFFFFFF, int32_t maskB = 0x3FFFFFFF, int32_t version = 2) {
        RacePacket p = RacePacket::Of(RaceMessageType::Hello);
        p.Float1 = 3;
        p.Float2 = 4;
        p.Int1 = version;
        p.Int2 = maskA;
        p.Int3 = maskB;
        return p;
    }
    int32_t State() const { return RaceSession::State; }

    std::filesystem::path documents;
    Quenby::Utilities::GameClock clock;
    std::unique_ptr<Platform::LoopbackLink> peer;
    Platform::LoopbackLink* sessionLink = nullptr;  // owned by the match maker
    std::string peerId;
    std::vector<RacePacket> fromSession;
    int setupDone = 0, seriesOver = 0;
    std::vector<Corbel::Framework::Point> started;
    std::vector<std::string> lost;
    // Why the session's leaving was, as the peer heard it.
    std::vector<std::string> partings;
};

}  // namespace ZellCore::Multiplayer::Testing
