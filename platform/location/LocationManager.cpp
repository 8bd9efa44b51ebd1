/*
 * Keeps one process-wide position behind a mutex and hands it to a started manager through a
 * deferred run-loop call, which stopping or destroying that manager cancels.
 */
#include "platform/location/LocationManager.h"

#include <mutex>

#include "platform/host/RunLoop.h"

namespace Platform {
namespace {
std::mutex g_mutex;
std::optional<Coordinate> g_position;
}  // namespace

LocationManager::~LocationManager() { StopUpdatingLocation(); }

bool LocationManager::LocationServicesEnabled() { return FixedPosition().has_value(); }

void LocationManager::SetFixedPosition(std::optional<Coordinate> position) {
    std::lock_guard lock(g_mutex);
    g_position = position;
}

std::optional<Coordinate> LocationManager::FixedPosition() {
    std::lock_guard lock(g_mutex);
    return g_position;
}

void LocationManager::StartUpdatingLocation() {
    if (updating_) return;
    updating_ = true;
    if (!LocationServicesEnabled()) return;
    // The callback captures this, so a stop must invalidate it before the manager goes. It reads
    // the position afresh, since that may have been cleared after the start.
    pending_ = RunLoop::Main().PerformAfter(0, [this] {
        pending_ = 0;
        auto position = FixedPosition();
        if (updating_ && position && OnUpdate) OnUpdate(*position);
    });
}

void LocationManager::StopUpdatingLocation() {
    updating_ = false;
    if (pending_) RunLoop::Main().Invalidate(pending_);
    pending_ = 0;
}

}  // namespace Platform
