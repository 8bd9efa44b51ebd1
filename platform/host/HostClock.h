#pragma once
// The host's monotonic clock in 100 ns ticks: the steady clock, or a virtual clock that only moves when the
// run loop advances it (headless runs).
#include <cstdint>

namespace Platform {

class HostClock {
public:
    static constexpr int64_t TicksPerSecond = 10'000'000;

    static int64_t NowTicks();
    static bool IsVirtual();
    // Switches to a virtual clock starting at 0, or back to the steady clock.
    static void SetVirtual(bool on);
    // Virtual clock only: moves forward to the given time (never backwards).
    static void AdvanceTo(int64_t ticks);
};

}  // namespace Platform
