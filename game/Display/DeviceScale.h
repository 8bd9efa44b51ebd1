#pragma once
// The device facts the screens lay out by.
#include "engine/Display/Screen.h"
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

// The screen's size in points, as the layouts reckon it.
inline float ScreenWidth() { return float(Quenby::Display::Screen::Width); }
inline float ScreenHeight() { return float(Quenby::Display::Screen::Height); }

}  // namespace ZellCore::Display
