#pragma once
// The logical screen size and display scale for the device family and model.
namespace Quenby::Display {

class BackBuffer {
public:
    static constexpr int TallModelA = 5;
    static constexpr int TallModelB = 10;

    // Sets the screen resolution and the display scale. supportedOrientations holds the
    // orientation flags; only a mask of exactly Portrait counts as portrait.
    static void Choose(int supportedOrientations);
};

}  // namespace Quenby::Display
