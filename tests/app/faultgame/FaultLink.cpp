#include "tests/app/faultgame/FaultLink.h"

#include <cstdio>

#include "platform/host/HostClock.h"

#include "tests/app/faultgame/MatchFault.h"

namespace FaultGame {


FaultLink::~FaultLink() { Disconnect(); }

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
    // Every few seconds of the game's own clock, a line with it beside the machine's: how far the game got in its own
    // time, whatever share of the machine it had.
    if (const int64_t now = Platform::HostClock::NowTicks(); now >= nextClockLineTicks_) {
        std::fprintf(stderr, "match: game clock %.3f s (clock %s s)\n", double(now) / double(Platform::HostClock::TicksPerSecond),
                     MatchFault::MonotonicText().c_str());
        nextClockLineTicks_ = now + ClockLineSeconds * Platform::HostClock::TicksPerSecond;
    }
    auto events = inner_->Poll();
    for (const auto& e : events) {
        if (e.Type == Platform::MatchEvent::Kind::Disconnected)
            std::fprintf(stderr, "match: link: the peer is gone (clock %s s): %s\n", MatchFault::MonotonicText().c_str(),
                         e.Reason.c_str());
        if (e.Type == Platform::MatchEvent::Kind::Data) MatchFault::Armed().Count(MatchFault::Way::Received, e.Bytes.data(), e.Bytes.size());
    }
    return events;
}

void FaultLink::Disconnect() {
    inner_->Disconnect();
    if (told_) return;
    told_ = true;
    std::fprintf(stderr, "match: messages by type %s\n", MatchFault::Armed().Counts().c_str());
}

}  // namespace FaultGame
