#pragma once
// The device's power, read from its battery (monitoring is turned on at the first read).
#include <cstdint>

#include "framework/core/TimeSpan.h"

namespace Corbel::Framework {

class PowerStatus {
public:
    // 0 no state, 5 charging, 3 full; unplugged by level: 3 from 60 %, 2 from 20 %, 4 below.
    static std::int32_t BatteryChargeStatus();
    // The level times 100; 0 while the level is unknown.
    static float BatteryLifePercent();
    // 1 on battery, 2 otherwise.
    static std::int32_t PowerLineStatus();
    // Not known on this device: NotImplementedException.
    static TimeSpan BatteryFullLifetime();
    static TimeSpan BatteryLifetime();
};

}  // namespace Corbel::Framework
