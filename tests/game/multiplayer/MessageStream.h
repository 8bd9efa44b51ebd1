#pragma once
// Feeds a running race session a stream of messages read from bytes: any lengths, types, floats and
// senders, with frames between them. Used by the fuzz target and by a test of random streams. Returns
// false when the session ever stood outside its twelve states.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/GameClock.h"
#include "game/Multiplayer/RacePacket.h"
#include "game/Multiplayer/RaceSession.h"
#include "services/Progress/PlayerProgress.h"
#include "platform/gameservice/GameService.h"
#include "platform/host/Folders.h"
#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/match/MatchLink.h"
#include "services/GameKit/GCMatchMaker.h"

namespace ZellCore::Multiplayer::Testing {

inline bool RunMessageStream(const uint8_t* data, size_t size, const std::string& documents) {
    using Quenby::APIs::GameKit::GCMatchMaker;
    static const bool prepared = [&] {
        Platform::HostClock::SetVirtual(true);
        std::filesystem::create_directories(documents);
        Platform::Folders::SetDocuments(documents);
        Quenby::Storage::KeyValueStore::DocumentsPath = documents;
        Quenby::Storage::KeyValueStore::Initialize();
        PlayerProgress::Load();
        return true;
    }();
    (void)prepared;
    Platform::RunLoop::Main().Reset();
    GCMatchMaker::Reset();
    GCMatchMaker::Init([](auto) { RaceSession::BeginMatch(); }, [](auto) { RaceSession::EndMatch("lost"); });
    RaceSession::RegisterCallbacks(nullptr, nullptr, nullptr, nullptr);
    std::unique_ptr<Platform::LoopbackLink> peer;
    Platform::LoopbackLink* mine = nullptr;
    const std::string peerId = size > 0 && (data[0] & 1) ? "Z" : "A";  // the session hosts, or is the guest
    GCMatchMaker::SetLinkFactory([&](std::string&) -> std::unique_ptr<Platform::MatchLink> {
        auto pair = Platform::MakeLoopbackPair(Platform::GameService::Shared().LocalPlayerId(), "Me", peerId, "Peer");
        peer = std::move(pair.second);
        mine = pair.first.get();
        return std::move(pair.first);
    });
    GCMatchMaker::FindAutoMatch(2, 0, nullptr);
    Quenby::Utilities::GameClock clock;
    clock.SetElapsedSeconds(1.0f / 60.0f);
    bool inStates = true;
    auto frame = [&] {
        GCMatchMaker::Poll();
        RaceSession::Update(clock);
        clock.SetTotalSeconds(clock.TotalSeconds() + clock.ElapsedSeconds());
        if (peer) peer->Poll();
        inStates = inStates && RaceSession::State >= 0 && RaceSession::State <= 11;
        // The race screen's part: ready when asked to race, a finish, and a continue after it.
        if (RaceSession::State == int32_t(RaceSessionState::AwaitReady) && !RaceSession::LocalReady) RaceSession::SendType3();
        if (RaceSession::IsRacing() && !RaceSession::LocalFinished) RaceSession::SendFinishTime(1, 20.0f);
        if (RaceSession::State == int32_t(RaceSessionState::AwaitResults) && !RaceSession::LocalNextReady)
            RaceSession::SendType10(nullptr);
    };
    frame();
    size_t at = 1;
    while (at + 2 <= size) {
        const uint8_t op = data[at], arg = data[at + 1];
        at += 2;
        if (op % 4 == 0) {
            for (int i = 0; i <= arg % 32; ++i) frame();
            continue;
        }
        std::vector<uint8_t> bytes;
        if (op % 4 == 3) {
            // A well-formed record whose type and fields come from the input.
            RacePacket p;
            p.Type = arg % RacePacket::TypeCount;
            float* floats[5] = {&p.Float1, &p.Float2, &p.Float3, &p.Float4, &p.Float5};
            for (float* f : floats) {
                if (at + 4 <= size) std::memcpy(f, data + at, 4);
                at += 4;
            }
            if (at + 12 <= size) {
                std::memcpy(&p.Int1, data + at, 4);
                std::memcpy(&p.Int2, data + at + 4, 4);
                std::memcpy(&p.Int3, data + at + 8, 4);
            }
            at += 12;
            const auto encoded = p.Encode();
            bytes.assign(encoded.begin(), encoded.end());
        } else {
            const size_t length = std::min<size_t>(arg % 48, size - std::min(at, size));
            bytes.assign(data + at, data + at + length);
            at += length;
        }
        const bool foreign = op % 4 == 2;
        // The session's link lives while the pair is connected (a left match drops it).
        if (foreign && mine && peer && peer->IsConnected()) mine->Inject({Platform::MatchEvent::Kind::Data, "X", {}, bytes, {}});
        else if (peer) peer->Send(bytes.data(), bytes.size(), (op & 4) != 0);
        frame();
    }
    for (int i = 0; i < 30; ++i) frame();
    RaceSession::Leave();
    GCMatchMaker::Reset();
    GCMatchMaker::SetLinkFactory(nullptr);
    Platform::RunLoop::Main().Reset();
    return inStates;
}

}  // namespace ZellCore::Multiplayer::Testing
