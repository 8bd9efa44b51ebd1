#pragma once
// The device's battery, read from the kernel's power-supply folder. Like the phone platform, it reports
// an unknown state and level -1 until monitoring is turned on, and on a machine without a battery.
#include <string>

namespace Platform {

enum class BatteryState : int { Unknown = 0, Unplugged = 1, Charging = 2, Full = 3 };

class Battery {
public:
    static bool MonitoringEnabled();
    static void SetMonitoringEnabled(bool on);

    static BatteryState State();
    // 0..1, or -1 when unknown.
    static float Level();

    // The folder whose entries are power supplies (/sys/class/power_supply); tests point it elsewhere.
    static void SetPowerSupplyRoot(const std::string& path);
};

}  // namespace Platform
