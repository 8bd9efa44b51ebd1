/*
 * Derives the static screen values from one width and height. SetResolution has to run before code
 * that copies them, such as the ScreenFader constructor.
 */
#include "engine/Display/Screen.h"

#include "engine/Platform/DeviceInfo.h"

namespace Quenby::Display {

using Quenby::Platform::DeviceInfo;

void Screen::SetResolution(int width, int height) {
    Width = width;
    Height = height;
    SetBounds(0, 0, Width, Height);
    Center = Corbel::Framework::Vector2(float(Width) / 2.0f, float(Height) / 2.0f);
    AspectRatio = float(double(Width) / double(Height));
    SmoothRotation = DeviceInfo::OSMajorVersion > 5;
    AnimateNativeViews = DeviceInfo::Family == DeviceInfo::FamilyTablet || SmoothRotation || AspectRatio < 1.0f;
}

int Screen::TextureSizeForWidth() {
    // A width of 800 gives 128, 256, 512, 1024; the cap stops the doubling before int overflows.
    int size = 128;
    while (size < Width && size < (1 << 30)) size *= 2;
    return size;
}

}  // namespace Quenby::Display
