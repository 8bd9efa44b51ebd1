/*
 * Copies one moment of the input state into plain flags: the arrows, Space and O are set only by a
 * fresh press, so holding one does not repeat it, while Shift and left Alt stay set as long as
 * they are down.
 */
#include "scene/Editor/EditorKeys.h"

#include "engine/Input/InputState.h"

namespace Quenby::Editor {

EditorKeys EditorKeys::FromInput(const Input::InputState& input) {
    using Corbel::Framework::Input::Keys;
    EditorKeys keys;
    keys.Up = input.IsNewKeyPress(Keys::Up);
    keys.Down = input.IsNewKeyPress(Keys::Down);
    keys.Left = input.IsNewKeyPress(Keys::Left);
    keys.Right = input.IsNewKeyPress(Keys::Right);
    keys.Space = input.IsNewKeyPress(Keys::Space);
    keys.O = input.IsNewKeyPress(Keys::O);
    keys.LeftShiftHeld = input.IsKeyDown(Keys::LeftShift);
    keys.RightShiftHeld = input.IsKeyDown(Keys::RightShift);
    keys.LeftAltHeld = input.IsKeyDown(Keys::LeftAlt);
    return keys;
}

}  // namespace Quenby::Editor
