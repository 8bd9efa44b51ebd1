#pragma once
// The level editor over a screen's layers, driven by key presses: E switches editing on and opens the layer
// menu, the minus and plus keys (or a typed depth, I) choose the parallax depth to work in, C, V and Delete
// copy, paste and delete in the chosen layer, and 0 commits every modified layer's revision. Each frame the
// grid cursor moves and the chosen layer gets the input. Leaving with modified layers asks first; a commit
// is handed to the screen's commit handler, which saves the level.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"
#include "scene/Editor/EditorGrid.h"
#include "scene/Editor/MenuPanel.h"
#include "scene/Editor/TextBox.h"

namespace Quenby::Display {
class Camera;
}
namespace Quenby::LayerSystem {
class IEditableLayer;
class LayerManager;
}  // namespace Quenby::LayerSystem

namespace Quenby::Editor {

// The screen's answer to the editor's start and end words.
using EditorEventHandler = std::function<void(const std::string& word)>;

class LevelEditor {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Rectangle = Corbel::Framework::Rectangle;
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using InputState = Input::InputState;
    using IEditableLayer = LayerSystem::IEditableLayer;

    static constexpr const char* LayerMenuTitle = "Edit What";
    static constexpr const char* ExitEntry = "Finish editing";
    static constexpr const char* ConfirmTitle = "Keep Changes";
    static constexpr const char* YesEntry = "Yes";
    static constexpr const char* NoEntry = "No";
    static constexpr const char* ConfirmMessage = "Layers changed. Yes commits and saves the level; No leaves unsaved.";
    static constexpr const char* DepthPrompt = "Type a new depth";
    static constexpr int32_t DepthLength = 25;
    static constexpr const char* StartWord = "start";
    static constexpr const char* EndWord = "finish";
    static constexpr const char* NameSeparator = ": ";
    static constexpr const char* ModifiedMark = " * ";
    static constexpr const char* DepthLabel = "Work depth: ";
    static constexpr const char* CursorLabel = "Cursor: ";
    static constexpr const char* CursorTexture = "Engine/marker_large";
    static constexpr const char* NotCommittedLabel = "Not committed: ";

    // The left stick of the game's input, by which the grid cursor moves; the game fills it in.
    static inline std::function<Vector2(const InputState&)> CursorStick;

    LevelEditor(EditorEventHandler callback, LayerSystem::LayerManager& layerManager);

    void RegisterLayer(std::shared_ptr<IEditableLayer> layer);
    void LoadContent(Content::ContentCache& content);
    void Update(const Utilities::GameClock& clock, InputState& input, const Display::Camera& camera);
    void Draw(SpriteBatch& batch);
    void DrawLayers(SpriteBatch& batch, Rectangle visible, float depth);
    void DrawGrid(SpriteBatch& batch);

    Vector2 GetCursorPosition() const { return grid.GetCursorPosition(); }
    Vector2 GetCursorSimPosition() const;
    bool IsEditing() const { return editing; }
    void SetEditing(bool value) { editing = value; }

    void SelectLayer(int32_t index);
    void StartEditing();
    void StopEditing();
    void RequestExit();
    void ApplyDepth();
    // Puts back what the current layer holds, then commits; false, with the reason as the notice, when the
    // level would not load again.
    bool Commit();
    void OnLayerChosen(const std::string& entry);
    void OnConfirmChosen(const std::string& entry);
    // False (the box stays open with the text) when the text is not a depth.
    bool OnDepthEntered(const std::string& text);

    // Runs after every commit (the screens save the level there).
    std::function<void()> CommitHandler;

    EditorGrid& Grid() { return grid; }
    UI::Menus::MenuPanel& LayerMenu() { return layerMenu; }
    UI::Menus::MenuPanel& ConfirmPanel() { return confirmPanel; }
    // The screen rectangle of the leave prompt's message (empty before the font is loaded).
    Rectangle ConfirmMessageBounds() const;
    UI::TextBox& DepthBox() { return depthBox; }
    int32_t GetDepthIndex() const { return depthIndex; }
    int32_t GetCurrentLayer() const { return currentLayer; }
    float GetWorkingDepth() const;
    // Why the last commit was refused; empty after a commit that went through.
    const std::string& GetNotice() const { return notice; }
    const std::vector<std::shared_ptr<IEditableLayer>>& Layers() const { return layers; }

private:
    // The overlay's lines and panels, between the overlay's begin and end.
    void DrawOverlay(SpriteBatch& batch);
    IEditableLayer& Current() const { return *layers[static_cast<size_t>(currentLayer)]; }
    Corbel::Framework::GameTime FrameTime(const Utilities::GameClock& clock) const;
    // The message's place in the overlay's terms: it keeps its screen height and is fitted to the width.
    Vector2 ConfirmMessagePlace() const;

    LayerSystem::LayerManager& layerManager;
    EditorGrid grid;
    std::vector<std::shared_ptr<IEditableLayer>> layers;
    std::vector<std::string> layerNames;
    UI::Menus::MenuPanel layerMenu;
    UI::Menus::MenuPanel confirmPanel;
    Vector2 messagePosition;
    UI::TextBox depthBox;
    EditorEventHandler callback;
    int32_t depthIndex = 0;
    int32_t currentLayer = 0;
    bool editing = false;
    std::string notice;
};

}  // namespace Quenby::Editor
