/*
 * Serves time from the steady clock or, while the virtual flag is set, from a shared atomic
 * counter.
 */
#include "platform/host/HostClock.h"

#include <atomic>
#include <chrono>

namespace Platform {
namespace {
std::atomic<bool> g_virtual{false};
std::atomic<int64_t> g_virtualNow{0};
}  // namespace

int64_t HostClock::NowTicks() {
    if (g_virtual.load()) return g_virtualNow.load();
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 100;
}

bool HostClock::IsVirtual() { return g_virtual.load(); }

void HostClock::SetVirtual(bool on) {
    g_virtualNow.store(0);
    g_virtual.store(on);
}

void HostClock::AdvanceTo(int64_t ticks) {
    int64_t now = g_virtualNow.load();
    // A failed exchange reloads now, so the loop ends once another thread has reached or passed
    // ticks.
    while (ticks > now && !g_virtualNow.compare_exchange_weak(now, ticks)) {
    }
}

}  // namespace Platform
