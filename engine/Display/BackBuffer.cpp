/*
 * Picks a fixed logical resolution from device family, model and orientation, and hands it to
 * Screen and the matching scale to DeviceInfo.
 */
#include "engine/Display/BackBuffer.h"

#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "framework/graphics/DisplayOrientation.h"

namespace Quenby::Display {

using Quenby::Platform::DeviceInfo;

void BackBuffer::Choose(int supportedOrientations) {
    if (Screen::ForceScale1) {
        // Only the scale is set; the resolution is left as it was.
        DeviceInfo::DisplayScale = 1.0f;
        return;
    }
    bool portrait = supportedOrientations == int(Corbel::Framework::DisplayOrientation::Portrait);
    switch (DeviceInfo::Family) {
    case DeviceInfo::FamilyTablet:
        if (portrait) Screen::SetResolution(768, 1024);
        else Screen::SetResolution(1024, 768);
        DeviceInfo::DisplayScale = 1.0f;
        break;
    case DeviceInfo::FamilyPhone: {
        // The two tall models get 568 on the long side: 568 by 320 in landscape, 320 by 568 in
        // portrait.
        int wide = DeviceInfo::ModelIndex == TallModelA || DeviceInfo::ModelIndex == TallModelB ? 568 : 480;
        if (portrait) Screen::SetResolution(320, wide);
        else Screen::SetResolution(wide, 320);
        DeviceInfo::DisplayScale = 2.0f;
        break;
    }
    // DisplayScale keeps its earlier value here.
    case DeviceInfo::FamilyOther: Screen::SetResolution(800, 480); break;
    default: break;
    }
}

}  // namespace Quenby::Display
