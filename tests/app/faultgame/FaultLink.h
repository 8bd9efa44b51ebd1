#pragma once
// The match link of the tests' game program: the game's own link, with the faults the environment arms (MatchFault)
// counted and fired at each data message as it goes out and as it comes in, before the game sees it. It logs when it
// tells the game its peer is gone (on the monotonic clock), the game's own clock beside the machine's every
// ClockLineSeconds of the game's, and at its end the data messages it counted by type.
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/match/MatchLink.h"

namespace FaultGame {

class FaultLink : public Platform::MatchLink {
public:
    static constexpr int64_t ClockLineSeconds = 5;
    // The game's own clock, in seconds.
    static double GameSeconds();

    explicit FaultLink(std::unique_ptr<Platform::MatchLink> inner) : inner_(std::move(inner)) {}
    ~FaultLink() override;
    bool Send(const uint8_t* data, size_t size, bool reliable) override;
    std::vector<Platform::MatchEvent> Poll() override;
    void Leave(const Platform::Parting& why) override;
    bool IsConnected() const override { return inner_->IsConnected(); }
    double Seconds() const override { return inner_->Seconds(); }

private:
    std::unique_ptr<Platform::MatchLink> inner_;
    bool told_ = false;
    int64_t lastPollTicks_ = 0;
    bool met_ = false;  // met, with the frames not held in step (ZELL_MATCH_LOCKSTEP=off)
    std::chrono::steady_clock::time_point lastPollWall_;
    int64_t nextClockLineTicks_ = 0;
};

}  // namespace FaultGame
