#pragma once
// The keys the layer editors read in one frame: new presses, and the modifier keys held.
namespace Quenby::Editor {

struct EditorKeys {
    bool Up = false;
    bool Down = false;
    bool Left = false;
    bool Right = false;
    bool Space = false;
    bool O = false;
    bool LeftShiftHeld = false;
    bool RightShiftHeld = false;
    bool LeftAltHeld = false;
};

}  // namespace Quenby::Editor
