/*
 * Turns the platform's battery state and level into status codes and a percentage. The methods
 * that return a value first see that monitoring is on, then ask the platform afresh, so nothing is
 * cached between calls.
 */
#include "framework/storage/PowerStatus.h"

#include "framework/core/Exceptions.h"
#include "platform/host/Battery.h"

namespace Corbel::Framework {
namespace {

void EnsureMonitoring() {
    if (!Platform::Battery::MonitoringEnabled()) Platform::Battery::SetMonitoringEnabled(true);
}

double LevelPercent() {
    float level = Platform::Battery::Level();
    // The platform reports -1 for an unknown level; a percentage below zero means nothing.
    return level > 0.0f ? double(level) * 100.0 : 0.0;
}

}  // namespace

std::int32_t PowerStatus::BatteryChargeStatus() {
    EnsureMonitoring();
    switch (Platform::Battery::State()) {
    case Platform::BatteryState::Charging: return 5;
    case Platform::BatteryState::Full: return 3;
    case Platform::BatteryState::Unplugged: {
        double percent = LevelPercent();
        // Both bounds are inclusive: a level of 0.5 becomes 50 and gives 2. An unknown level
        // arrives here as 0 and so gives 4.
        if (percent >= 60.0) return 3;
        if (percent >= 20.0) return 2;
        return 4;
    }
    default: return 0;
    }
}

float PowerStatus::BatteryLifePercent() {
    EnsureMonitoring();
    return float(LevelPercent());
}

std::int32_t PowerStatus::PowerLineStatus() {
    EnsureMonitoring();
    // Any state but Unplugged gives 2, even one for which BatteryChargeStatus returns 0.
    return Platform::Battery::State() == Platform::BatteryState::Unplugged ? 1 : 2;
}

TimeSpan PowerStatus::BatteryFullLifetime() { throw NotImplementedException(); }
TimeSpan PowerStatus::BatteryLifetime() { throw NotImplementedException(); }

}  // namespace Corbel::Framework
