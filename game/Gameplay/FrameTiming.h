#pragma once
// The fill-rate meter: the asset layer adds the pixel area of every asset it draws (through the hook the
// game installs at start-up). The game draws no fill rate; GetFillRate and EndFrame are there for a tool
// or a debug view that reads the frame's megapixels per second and starts the next frame's count.
#include <cstdint>

namespace ZellCore {

class FrameTiming {
public:
    // Pixels drawn since the last reset; 64-bit so that large frames cannot overflow it.
    static inline int64_t PixelsDrawn = 0;
    static inline int64_t PixelTotal = 0;

    static void AddPixels(int64_t area) { PixelsDrawn += area; }
    // Megapixels of this frame times 60 (times 4 on fast phones), rounded to 2 decimals.
    static float GetFillRate();
    static double GetTotalGigapixels();
    // Reads the frame's rate and starts counting the next frame.
    static float EndFrame();
};

}  // namespace ZellCore
