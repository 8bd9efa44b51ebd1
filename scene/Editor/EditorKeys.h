#pragma once
// The keys the layer editors read in one frame: new presses, and the modifier keys held.
namespace Quenby::Input {
class InputState;
}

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

    // This update's new presses and held modifiers, as the input state reports them.
    static EditorKeys FromInput(const Input::InputState& input);
};

}  // namespace Quenby::Editor
