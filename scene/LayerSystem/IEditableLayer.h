#pragma once
// The face of a layer that the level editor drives.
#include <string>

#include "framework/math/Rectangle.h"

namespace Corbel::Framework {
class GameTime;
namespace Graphics {
class SpriteBatch;
}
}  // namespace Corbel::Framework
namespace Quenby::Input {
class InputState;
}
namespace Quenby::Editor {
class EditorGrid;
}

namespace Quenby::LayerSystem {

class IEditableLayer {
public:
    using GameTime = Corbel::Framework::GameTime;
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using InputState = Quenby::Input::InputState;
    using EditorGrid = Quenby::Editor::EditorGrid;
    using Rectangle = Corbel::Framework::Rectangle;

    virtual ~IEditableLayer() = default;

    virtual float GetCurrentDepth() = 0;
    virtual void SetCurrentDepth(float depth) = 0;
    virtual std::string GetDisplayName() = 0;
    virtual std::string GetDescription() = 0;
    virtual bool GetOptionFlag() = 0;
    virtual void SetOptionFlag(bool flag) = 0;
    virtual bool IsSelectedForEditing() = 0;
    virtual void SetSelectedForEditing(bool selected) = 0;
    virtual bool IsEditorActive() = 0;
    virtual void SetEditorActive(bool active) = 0;
    virtual void OnEditingStarted() = 0;
    virtual void ReleaseSelection() = 0;
    // False keeps the editor on the current depth.
    virtual bool ResetEditState() = 0;
    virtual void HandleEditorInput(const GameTime& gameTime, InputState& input, EditorGrid& grid) = 0;
    virtual void CopySelection(EditorGrid& grid) = 0;
    virtual void PasteClipboard(EditorGrid& grid) = 0;
    virtual void RemoveHovered(EditorGrid& grid) = 0;
    // Help and status texts in screen coordinates.
    virtual void DrawEditorOverlay(SpriteBatch& batch) = 0;
    // Markers of the working depth, inside that depth's pass; visible is the camera's view of it.
    virtual void DrawEditing(SpriteBatch& batch, Rectangle visible) = 0;
};

}  // namespace Quenby::LayerSystem
