// A level's gradient file (<level>_background.xml): read or replaced by black, then banded and sampled.
#include "engine/Display/GradientBackground.h"
#include "engine/Display/Screen.h"
#include "framework/core/Exceptions.h"
#include "tests/fuzz/FuzzSupport.h"

// The input becomes the file that Load finds by adding the same suffix to the level path. The
// screen size is set once per process, before any bands are built. Sampling then covers positions
// below zero, inside and far beyond the screen, where the gradient must still answer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool screen = (Quenby::Display::Screen::SetResolution(480, 320), true);
    (void)screen;
    const std::string level = ZellFuzz::Scratch() + "/level";
    ZellFuzz::WriteFile(level + Quenby::Display::GradientBackground::FileSuffix, data, size);
    try {
        Quenby::Display::GradientBackground background;
        background.Load(level);
        background.BuildBands();
        (void)background.GetClearColor();
        for (float p : {-1e6f, -1.0f, 0.0f, 0.5f, 120.0f, 1e9f}) (void)background.GetGradient().Sample(p);
    } catch (const Corbel::Framework::Exception&) {
    }
    return 0;
}
