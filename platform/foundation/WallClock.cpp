/*
 * Takes the time from the first source that applies: a set function, the host's virtual clock,
 * then the system clock.
 */
#include "platform/foundation/WallClock.h"

#include <chrono>
#include <mutex>

#include "platform/host/HostClock.h"

namespace Platform {
namespace {
std::mutex g_mutex;
std::function<double()> g_source;
}  // namespace

double WallClock::SecondsSince1970() {
    {
        std::lock_guard lock(g_mutex);
        // The source runs with the mutex held, so it must not call back into this class.
        if (g_source) return g_source();
    }
    if (HostClock::IsVirtual()) return VirtualStart + double(HostClock::NowTicks()) / HostClock::TicksPerSecond;
    using namespace std::chrono;
    return double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1e6;
}

void WallClock::SetSource(std::function<double()> source) {
    std::lock_guard lock(g_mutex);
    g_source = std::move(source);
}

}  // namespace Platform
