/*
 * Answers battery queries by reading small text files below a power-supply folder, afresh on each
 * call. State and Level both stop early while monitoring is off, then find the battery and parse
 * one of its files.
 */
#include "platform/host/Battery.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace Platform {
namespace {

std::atomic<bool> g_monitoring{false};
std::mutex g_mutex;
std::string g_root = "/sys/class/power_supply";

// Reads up to the first whitespace, so "Not charging" comes back as "Not". A file that cannot be
// opened gives an empty string.
std::string ReadWord(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string word;
    in >> word;
    return word;
}

// The first power supply of type Battery, or an empty path.
std::filesystem::path FindBattery() {
    std::string root;
    {
        // The root is copied under the lock, so the folder walk below runs without holding it.
        std::lock_guard lock(g_mutex);
        root = g_root;
    }
    std::error_code ec;
    std::filesystem::path found;
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        if (ReadWord(entry.path() / "type") != "Battery") continue;
        // Directory order is unspecified, so the smallest path wins: BAT0 is chosen over BAT1 on
        // each call.
        if (found.empty() || entry.path() < found) found = entry.path();
    }
    return found;
}

}  // namespace

bool Battery::MonitoringEnabled() { return g_monitoring.load(); }
void Battery::SetMonitoringEnabled(bool on) { g_monitoring.store(on); }

void Battery::SetPowerSupplyRoot(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_root = path;
}

BatteryState Battery::State() {
    if (!MonitoringEnabled()) return BatteryState::Unknown;
    std::filesystem::path battery = FindBattery();
    if (battery.empty()) return BatteryState::Unknown;
    std::string status = ReadWord(battery / "status");
    if (status == "Charging") return BatteryState::Charging;
    // "Not charging": on mains power but held below full; the platform has no closer state.
    if (status == "Full" || status == "Not") return BatteryState::Full;
    if (status == "Discharging") return BatteryState::Unplugged;
    return BatteryState::Unknown;
}

float Battery::Level() {
    if (!MonitoringEnabled()) return -1.0f;
    std::filesystem::path battery = FindBattery();
    if (battery.empty()) return -1.0f;
    std::ifstream in(battery / "capacity");
    int percent = -1;
    if (!(in >> percent) || percent < 0) return -1.0f;
    // Readings above full are clamped: 104 gives 1.0, while 57 gives 0.57.
    if (percent > 100) percent = 100;
    return float(double(percent) / 100.0);
}

}  // namespace Platform
