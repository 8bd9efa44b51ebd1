#pragma once
// What the whole system knows about the device: family, model, OS version, speed and display scale.
#include <string>

namespace Quenby::Platform {

class DeviceInfo {
public:
    static constexpr int FamilyPhone = 1;
    static constexpr int FamilyTablet = 2;
    static constexpr int FamilyOther = 4;

    static inline bool DebugFlag = false;
    static inline bool HideEditorOverlay = false;
    // 1 on tablets and when forced, 2 on phone-sized devices.
    static inline float DisplayScale = 0.0f;
    static inline float LayoutFactor = 0.0f;
    static inline int Family = 0;
    static inline int ModelIndex = 0;
    static inline int OSMajorVersion = 0;
    static inline float PerformanceFactor = 0.0f;
    static inline std::string MachineName;

    // Reads the host's OS version text and machine name and classifies the device.
    static void Detect();
    // The classification of one machine name, as Detect applies it (family and model index).
    static void Classify(const std::string& machineName);
    static void ComputePerformanceFactor();
    static void UpdateFamilyFromModel();
    static void SetModel(int model);
};

}  // namespace Quenby::Platform
