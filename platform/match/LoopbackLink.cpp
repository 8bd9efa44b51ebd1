/*
 * Joins two links in one process through a shared record of both ends, one connected flag and a
 * clock that moves only when set. Sending or leaving writes straight into the other side's inbox,
 * and polling empties one's own. Nothing here locks, so both ends belong on one thread.
 */
#include "platform/match/MatchLink.h"

#include <chrono>

namespace Platform {

struct LoopbackLink::Shared {
    LoopbackLink* side[2] = {nullptr, nullptr};
    bool connected = true;
    double seconds = 0;
};

double MatchLink::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Parting::Told() const {
    switch (Reason) {
        case Why::TooSlow: return "the connection is too slow for a race";
        case Why::HeardNothing:
            return "the other game heard nothing from this one for " + std::to_string(Seconds) + " s and let it go";
        case Why::Left: break;
    }
    return "the peer left";
}

double LoopbackLink::Seconds() const { return shared_ ? shared_->seconds : 0; }

void LoopbackLink::SetSeconds(double seconds) {
    if (shared_) shared_->seconds = seconds;
}

std::pair<std::unique_ptr<LoopbackLink>, std::unique_ptr<LoopbackLink>> MakeLoopbackPair(
    const std::string& idA, const std::string& aliasA, const std::string& idB, const std::string& aliasB) {
    auto a = std::make_unique<LoopbackLink>();
    auto b = std::make_unique<LoopbackLink>();
    auto shared = std::make_shared<LoopbackLink::Shared>();
    // Raw pointers stay valid after the return, because moving a unique_ptr does not move the link
    // it owns.
    shared->side[0] = a.get();
    shared->side[1] = b.get();
    a->shared_ = b->shared_ = shared;
    a->side_ = 0;
    b->side_ = 1;
    a->selfId_ = idA;
    b->selfId_ = idB;
    a->inbox_.push_back({MatchEvent::Kind::Connected, idB, aliasB, {}, {}});
    b->inbox_.push_back({MatchEvent::Kind::Connected, idA, aliasA, {}, {}});
    return {std::move(a), std::move(b)};
}

LoopbackLink::~LoopbackLink() {
    if (!shared_) return;
    Disconnect();
    // Leave returns early once the match has ended, so the slot is cleared here too and no pointer
    // to a destroyed link remains.
    shared_->side[side_] = nullptr;
}

bool LoopbackLink::IsConnected() const { return shared_ && shared_->connected; }

bool LoopbackLink::Send(const uint8_t* data, size_t size, bool reliable) {
    if (!IsConnected()) return false;
    LoopbackLink* other = shared_->side[1 - side_];
    if (!other) return false;
    // Counted only after both checks, so a refused send leaves the totals alone.
    ++sent_[reliable ? 0 : 1];
    other->inbox_.push_back({MatchEvent::Kind::Data, selfId_, {}, std::vector<uint8_t>(data, data + size), {}, reliable});
    return true;
}

std::vector<MatchEvent> LoopbackLink::Poll() {
    std::vector<MatchEvent> out;
    out.swap(inbox_);
    // Sent at 1 and polled after SetSeconds(3), a message reads 3.
    for (auto& e : out) e.ReceivedAt = Seconds();
    return out;
}

void LoopbackLink::Leave(const Parting& why) {
    if (!IsConnected()) return;
    // The flag is shared, so this ends both sides at once and a second Leave from either adds no
    // event.
    shared_->connected = false;
    if (LoopbackLink* other = shared_->side[1 - side_])
        other->inbox_.push_back({MatchEvent::Kind::Disconnected, selfId_, {}, {}, why.Told(), true, 0, why.Reason == Parting::Why::Left});
    shared_->side[side_] = nullptr;
}

void LoopbackLink::Drop(const std::string& reason) {
    if (!IsConnected()) return;
    shared_->connected = false;
    // Left keeps its default of false in these events, so both sides read a loss, not a departure.
    for (LoopbackLink* link : shared_->side)
        if (link) link->inbox_.push_back({MatchEvent::Kind::Disconnected, link == this ? "" : selfId_, {}, {}, reason});
}

}  // namespace Platform
