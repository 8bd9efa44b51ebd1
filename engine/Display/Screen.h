#pragma once
// The logical screen size chosen for the device and what follows from it.
#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"

namespace Quenby::Display {

class Screen {
public:
    static inline bool IsFullScreen = false;
    static inline bool ForceScale1 = false;
    static inline int Width = 0;
    static inline int Height = 0;
    static inline float AspectRatio = 0.0f;
    static inline bool AnimateNativeViews = false;
    static inline bool SmoothRotation = false;
    static inline Corbel::Framework::Vector2 Center;

    static Corbel::Framework::Rectangle Bounds() { return bounds_; }
    static void SetBounds(int x, int y, int width, int height) { bounds_ = Corbel::Framework::Rectangle(x, y, width, height); }

    // Size, bounds, centre, aspect ratio and the OS-dependent flags.
    static void SetResolution(int width, int height);
    // 128 up to a width of 128, else the smallest power of two not below the width.
    static int TextureSizeForWidth();

private:
    static inline Corbel::Framework::Rectangle bounds_;
};

}  // namespace Quenby::Display
