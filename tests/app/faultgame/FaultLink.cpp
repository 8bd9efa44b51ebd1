#include "tests/app/faultgame/FaultLink.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/host/HostClock.h"
#include "platform/match/MatchNetwork.h"

#include "tests/app/faultgame/MatchFault.h"

namespace FaultGame {


FaultLink::~FaultLink() { Disconnect(); }

double FaultLink::GameSeconds() { return double(Platform::HostClock::NowTicks()) / double(Platform::HostClock::TicksPerSecond); }

bool FaultLink::Send(const uint8_t* data, size_t size, bool reliable) {
    if (!inner_->IsConnected()) return false;
    MatchFault::Armed().Count(MatchFault::Way::Sending, data, size);
    if (MatchFault::Armed().Loses(data, size)) return true;  // gone on the way
    if (!inner_->Send(data, size, reliable)) return false;
    MatchFault::Armed().Count(MatchFault::Way::Sent, data, size);
    return true;
}

std::vector<Platform::MatchEvent> FaultLink::Poll() {
    // The link is polled once a frame: the frame asked for is what the virtual clock moves on to the next.
    if (const double frame = MatchFault::Armed().FrameSeconds(); frame > 0 && Platform::HostClock::IsVirtual() && inner_->IsConnected()) {
        const int64_t ticks = int64_t(frame * double(Platform::HostClock::TicksPerSecond));
        if (lastPollTicks_ > 0) Platform::HostClock::AdvanceTo(lastPollTicks_ + ticks);
        lastPollTicks_ = Platform::HostClock::NowTicks();
    }
    // Met without the lockstep, the frames go as a window's do: at most 60 a second on the wall clock.
    static const bool unstepped = [] {
        const char* lockstep = std::getenv("ZELL_MATCH_LOCKSTEP");
        return lockstep && std::string(lockstep) == "off";
    }();
    if (unstepped && met_) {
        std::this_thread::sleep_until(lastPollWall_ + std::chrono::microseconds(16'667));
        lastPollWall_ = std::chrono::steady_clock::now();
    }
    // Every few seconds of the game's own clock, a line with it beside the machine's: how far the game got in its own
    // time, whatever share of the machine it had.
    if (const int64_t now = Platform::HostClock::NowTicks(); now >= nextClockLineTicks_) {
        std::fprintf(stderr, "match: game clock %.3f s (clock %s s)\n", GameSeconds(),
                     MatchFault::MonotonicText().c_str());
        nextClockLineTicks_ = now + ClockLineSeconds * Platform::HostClock::TicksPerSecond;
    }
    auto events = inner_->Poll();
    for (const auto& e : events) {
        // Met: from here on the frames are not held in step, where the environment asks for it (a search is paced in
        // step, as in every headless run).
        if (e.Type == Platform::MatchEvent::Kind::Connected && unstepped) {
            Platform::NetworkLink::SetLockstep(false);
            met_ = true;
        }
        if (e.Type == Platform::MatchEvent::Kind::Disconnected)
            std::fprintf(stderr, "match: link: the peer is gone (clock %s s, game clock %.3f s): %s\n", MatchFault::MonotonicText().c_str(),
                         GameSeconds(), e.Reason.c_str());
        if (e.Type == Platform::MatchEvent::Kind::Data) MatchFault::Armed().Count(MatchFault::Way::Received, e.Bytes.data(), e.Bytes.size());
    }
    return events;
}

void FaultLink::Leave(const Platform::Parting& why) {
    inner_->Leave(why);
    if (told_) return;
    told_ = true;
    std::fprintf(stderr, "match: messages by type %s\n", MatchFault::Armed().Counts().c_str());
}

}  // namespace FaultGame
