#pragma once
// The drawing area in logical units.
#include <cstdint>

#include "framework/math/Rectangle.h"

namespace Corbel::Framework::Graphics {

struct Viewport {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    constexpr Viewport() = default;
    constexpr Viewport(int x, int y, int width, int height) : X(x), Y(y), Width(width), Height(height) {}
    explicit Viewport(const Rectangle& bounds) : X(bounds.X), Y(bounds.Y), Width(bounds.Width), Height(bounds.Height) {}

    Rectangle Bounds() const { return Rectangle(X, Y, Width, Height); }
    void SetBounds(const Rectangle& r) {
        X = r.X;
        Y = r.Y;
        Width = r.Width;
        Height = r.Height;
    }
    // No margin is taken off.
    Rectangle TitleSafeArea() const { return Bounds(); }
    // Width / Height in float; 0 when Height is 0.
    float AspectRatio() const { return Height == 0 ? 0.0f : float(Width) / float(Height); }

    friend bool operator==(const Viewport&, const Viewport&) = default;
};

}  // namespace Corbel::Framework::Graphics
