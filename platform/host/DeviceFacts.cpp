/*
 * Builds device profiles by name and keeps the one the process currently reports. The stored
 * profile starts as "phone" with version 6.1, made on first use, and is replaced as a whole by
 * SetCurrent.
 */
#include "platform/host/DeviceFacts.h"

#include <mutex>
#include <stdexcept>

namespace Platform {
namespace {

std::mutex g_factsMutex;

DeviceFacts& Stored() {
    static DeviceFacts facts = DeviceFacts::ForDevice("phone", "6.1");
    return facts;
}

}  // namespace

const DeviceFacts& DeviceFacts::Current() {
    std::lock_guard<std::mutex> lock(g_factsMutex);
    return Stored();
}

void DeviceFacts::SetCurrent(const DeviceFacts& facts) {
    std::lock_guard<std::mutex> lock(g_factsMutex);
    // Assigns into the same object, so a reference obtained earlier from Current shows the new
    // values.
    Stored() = facts;
}

DeviceFacts DeviceFacts::ForDevice(const std::string& device, const std::string& osVersion) {
    DeviceFacts f;
    f.SystemVersion = osVersion;
    f.SystemName = "iPhone OS";
    if (device == "phone") {
        // A 3.5-inch retina phone: 320 x 480 points at scale 2.
        f.MachineName = "iPhone4,1";
        f.Model = "iPhone";
        f.ScreenScale = 2.0f;
        f.ScreenWidthPoints = 320;
        // In pixels this is 640 x 960, the points times the scale.
        f.ScreenHeightPoints = 480;
    } else if (device == "phone-tall") {
        // A 4-inch phone: 320 x 568 points at scale 2.
        f.MachineName = "iPhone5,2";
        f.Model = "iPhone";
        f.ScreenScale = 2.0f;
        f.ScreenWidthPoints = 320;
        f.ScreenHeightPoints = 568;
    } else if (device == "tablet") {
        // A tablet without retina: 768 x 1024 points at scale 1.
        f.MachineName = "iPad2,1";
        f.Model = "iPad";
        f.ScreenScale = 1.0f;
        f.ScreenWidthPoints = 768;
        f.ScreenHeightPoints = 1024;
        // The other profiles keep the default false; Application::UserInterfaceIdiom turns this
        // flag into 1.
        f.IsTablet = true;
    } else {
        throw std::invalid_argument("unknown device '" + device + "' (phone, phone-tall or tablet)");
    }
    return f;
}

}  // namespace Platform
