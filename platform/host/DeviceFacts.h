#pragma once
// What the host tells the game about the device it pretends to be.
#include <string>

namespace Platform {

struct DeviceFacts {
    std::string SystemVersion;  // OS version text, e.g. "6.1"
    std::string MachineName;    // hardware machine name as the kernel reports it
    std::string Model;          // "iPhone", "iPad"
    std::string SystemName;     // "iPhone OS"
    float ScreenScale = 1.0f;
    int ScreenWidthPoints = 320;   // main screen bounds, portrait
    int ScreenHeightPoints = 480;
    bool IsTablet = false;

    static const DeviceFacts& Current();
    static void SetCurrent(const DeviceFacts& facts);
    // device: "phone", "phone-tall" or "tablet"; throws std::invalid_argument for any other name.
    static DeviceFacts ForDevice(const std::string& device, const std::string& osVersion);
};

}  // namespace Platform
