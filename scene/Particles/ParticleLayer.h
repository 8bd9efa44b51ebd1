#pragma once
// The particle boxes of a level by depth: read from the level file, culled and updated per frame against
// the camera, drawn depth by depth and edited in the level editor.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Particles/ParticleBox.h"
#include "scene/Editor/EditorKeys.h"
#include "scene/LayerSystem/EditableLayerBase.h"

namespace Quenby::Display {
class Camera;
}
namespace Quenby::Utilities {
class GameClock;
}

namespace Quenby::Particles {

class ParticleLayer : public LayerSystem::EditableLayerBase {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using RecordList = LayerSystem::RecordList;
    using Region = std::shared_ptr<Utilities::RectangleF>;
    // Makes a box of one kind from a record's region, density and scale.
    using BoxFactory = std::function<std::unique_ptr<ParticleBox>(Region region, float density, float scale)>;
    using DepthBoxes = std::pair<float, std::vector<std::unique_ptr<ParticleBox>>>;

    static constexpr float GrabDistance = 200.0f;
    static constexpr float PrewarmSeconds = 2.0f;
    static constexpr int NewBoxCapacity = 1000;
    // No box's pool grows past this: a larger area or density is lowered to fit, with a log line.
    static constexpr int MaxBoxCapacity = 20000;
    static constexpr std::array<int, 4> CornerTable{2, 3, 0, 1};

    // The kinds every layer reads, by record name; the game adds its own. The engine's three are there
    // from the start.
    static void RegisterKind(const std::string& name, BoxFactory factory);
    static bool HasKind(const std::string& name);

    ParticleLayer();

    void AddBox(std::unique_ptr<ParticleBox> box, float depth);
    void Update(const Utilities::GameClock& clock, const Display::Camera& camera);
    int CountParticles() const;
    const std::vector<DepthBoxes>& Boxes() const { return boxes; }
    const std::vector<std::unique_ptr<ParticleBox>>* BoxesAt(float depth) const;

    std::string GetName() override;
    // A record of fewer than nine fields, or one whose numbers do not parse, is skipped and logged;
    // an unknown kind is skipped.
    void Load(ContentCache* content, const RecordList& records, float depth) override;
    std::optional<RecordList> Save(float depth) override;
    void RegisterDepths(ContentCache* cache) override { content = cache; }
    void ClearAll() override;
    void DrawDepth(ILayer::SpriteBatch& batch, float depth) override;
    void DrawDepthOverlay(ILayer::SpriteBatch&, float) override {}

    std::string GetDisplayName() override;
    std::string GetDescription() override;
    void OnEditingStarted() override {}
    void ReleaseSelection() override;
    bool ResetEditState() override;
    void HandleEditorInput(const GameTime& gameTime, InputState& input, EditorGrid& grid) override;
    void CopySelection(EditorGrid&) override {}
    void PasteClipboard(EditorGrid&) override {}
    void RemoveHovered(EditorGrid& grid) override;
    void DrawEditorOverlay(ILayer::SpriteBatch& batch) override;
    void DrawEditing(ILayer::SpriteBatch& batch, Rectangle visible) override;

    // One editor frame with the keys of that frame.
    void Edit(const Editor::EditorKeys& keys, EditorGrid& grid);
    ParticleBox* SelectedBox() const { return selected; }
    ParticleBox* HoveredBox() const { return hovered; }

private:
    std::vector<std::unique_ptr<ParticleBox>>* ListAt(float depth);
    void EditSelected(const Editor::EditorKeys& keys, EditorGrid& grid);
    bool HasAnchor() const { return anchor != Vector2(-1.0f, -1.0f); }

    static std::map<std::string, BoxFactory>& Kinds();

    ContentCache* content = nullptr;
    std::vector<DepthBoxes> boxes;
    ParticleBox* selected = nullptr;
    ParticleBox* hovered = nullptr;
    Vector2 anchor{0.0f, 0.0f};
    Vector2 fixedCorner{0.0f, 0.0f};
};

}  // namespace Quenby::Particles
