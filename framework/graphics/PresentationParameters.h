#pragma once
// The back-buffer description the graphics device fills from the orientation manager.
#include <cstdint>

#include "framework/graphics/DisplayOrientation.h"
#include "framework/math/Rectangle.h"

namespace Corbel::Framework::Graphics {

class PresentationParameters {
public:
    int32_t BackBufferWidth = 0;
    int32_t BackBufferHeight = 0;
    bool IsFullScreen = false;
    Corbel::Framework::DisplayOrientation DisplayOrientation = Corbel::Framework::DisplayOrientation::Default;
    int32_t OrientationIndex = 0;

    Rectangle Bounds() const { return Rectangle(0, 0, BackBufferWidth, BackBufferHeight); }
};

}  // namespace Corbel::Framework::Graphics
