#pragma once
// The zoom zones of a level: read from the level file, applied to the camera, edited in the level editor.
#include <array>
#include <vector>

#include "scene/Editor/EditorKeys.h"
#include "scene/LayerSystem/EditableLayerBase.h"
#include "scene/LayerSystem/ZoomZone.h"

namespace Quenby::Display {
class Camera;
}

namespace Quenby::LayerSystem {

class ZoomZoneLayer : public EditableLayerBase {
public:
    using Vector2 = Corbel::Framework::Vector2;

    static constexpr float GrabDistance = 200.0f;
    // For each corner (top-left, top-right, bottom-right, bottom-left) the corner that stays put.
    static constexpr std::array<int, 4> CornerTable{2, 3, 0, 1};

    explicit ZoomZoneLayer(Display::Camera* camera);

    void AddZone(Utilities::RectangleF rectangle, float zoom);
    // The camera's zoom multiplier: the last zone that holds the point, or 1.
    void ApplyZoomAt(Vector2 point);
    const std::vector<ZoomZone>& Zones() const { return zones; }

    std::string GetName() override;
    void Load(ContentCache* content, const RecordList& records, float depth) override;
    std::optional<RecordList> Save(float depth) override;
    void RegisterDepths(ContentCache*) override {}
    void ClearAll() override {}
    void DrawDepth(ILayer::SpriteBatch&, float) override {}
    void DrawDepthOverlay(ILayer::SpriteBatch&, float) override {}

    std::string GetDisplayName() override;
    std::string GetDescription() override;
    void OnEditingStarted() override {}
    void ReleaseSelection() override;
    bool ResetEditState() override { return false; }
    void HandleEditorInput(const GameTime& gameTime, InputState& input, EditorGrid& grid) override;
    void CopySelection(EditorGrid&) override {}
    void PasteClipboard(EditorGrid&) override {}
    void RemoveHovered(EditorGrid& grid) override;
    void DrawEditorOverlay(ILayer::SpriteBatch& batch) override;
    void DrawEditing(ILayer::SpriteBatch& batch, Rectangle visible) override;

    // One editor frame with the keys of that frame.
    void Edit(const Editor::EditorKeys& keys, EditorGrid& grid);
    const ZoomZone* Hovered() const { return hovered_ < 0 ? nullptr : &zones[static_cast<size_t>(hovered_)]; }
    const ZoomZone* Held() const { return held_ < 0 ? nullptr : &zones[static_cast<size_t>(held_)]; }

private:
    Vector2 CursorPoint(const EditorGrid& grid) const;

    Display::Camera* camera;
    std::vector<ZoomZone> zones;
    // Indices into zones, -1 for none.
    int hovered_ = -1;
    int held_ = -1;
    bool cornerInReach_ = false;
    Vector2 grabbedCorner{0.0f, 0.0f};
    Vector2 anchorCorner{0.0f, 0.0f};
};

}  // namespace Quenby::LayerSystem
