#pragma once
// The device facts the screens lay out by.
#include "engine/Platform/DeviceInfo.h"

namespace ZellCore::Display {

// The display's scale, 1 until the host has set one.
inline float DisplayScale() {
    const float scale = Quenby::Platform::DeviceInfo::DisplayScale;
    return scale > 0.0f ? scale : 1.0f;
}

inline bool IsTablet() {
    return Quenby::Platform::DeviceInfo::Family == Quenby::Platform::DeviceInfo::FamilyTablet;
}

}  // namespace ZellCore::Display
