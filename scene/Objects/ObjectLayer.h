#pragma once
// The level objects of a scene: one prototype per kind, objects made from their records, culled and
// updated per frame, drawn at depth 1, and the object editor of the level editor. The editor's kind menu
// (O) lists every registered kind; choosing one puts a new object of it in the editor's hand.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/Editor/EditorKeys.h"
#include "scene/Editor/MenuPanel.h"
#include "scene/LayerSystem/EditableLayerBase.h"
#include "scene/Objects/LevelObject.h"

namespace Quenby::Display {
class Camera;
}

namespace Quenby::Objects {

class ObjectLayer : public LayerSystem::EditableLayerBase {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using RecordList = LayerSystem::RecordList;
    using PhysicsWorld = GirderPhysics::Dynamics::PhysicsWorld;

    static constexpr float ViewMargin = 200.0f;
    static constexpr float PickDistance = 100.0f;

    explicit ObjectLayer(PhysicsWorld* world);

    void AddObject(std::shared_ptr<LevelObject> object);
    bool RemoveObject(const LevelObject* object);
    virtual void UpdateObjects(const GameTime& gameTime, const Display::Camera& camera);
    void OnKindChosen(const std::string& kindName);
    void FindNearest(const EditorGrid& grid);
    // Creates one prototype per kind in the world and enters it with AddKind.
    virtual void RegisterKinds() = 0;
    // Files the prototype under its kind name and gives the kind an entry in the kind menu.
    void AddKind(std::shared_ptr<LevelObject> prototype);

    std::string GetName() override;
    // A record of an unknown kind is skipped; one without a position, with a property key that has no
    // value or with a number that does not parse is skipped and logged.
    void Load(ContentCache* content, const RecordList& records, float depth) override;
    std::optional<RecordList> Save(float depth) override;
    void RegisterDepths(ContentCache* cache) override { content = cache; }
    void ClearAll() override;
    void DrawDepth(ILayer::SpriteBatch& batch, float depth) override;
    void DrawDepthOverlay(ILayer::SpriteBatch& batch, float depth) override;

    std::string GetDisplayName() override;
    std::string GetDescription() override;
    void OnEditingStarted() override;
    void ReleaseSelection() override {}
    bool ResetEditState() override { return true; }
    void HandleEditorInput(const GameTime& gameTime, InputState& input, EditorGrid& grid) override;
    void CopySelection(EditorGrid& grid) override;
    void PasteClipboard(EditorGrid& grid) override;
    void RemoveHovered(EditorGrid& grid) override;
    void DrawEditorOverlay(ILayer::SpriteBatch& batch) override;
    void DrawEditing(ILayer::SpriteBatch&, Rectangle) override {}

    // One editor frame with the keys of that frame.
    void Edit(const Editor::EditorKeys& keys, EditorGrid& grid);
    // The property step for the modifier keys held: 1, 50 or 5 tenths.
    static float PropertyStep(const Editor::EditorKeys& keys);

    const std::vector<std::shared_ptr<LevelObject>>& Objects() const { return objects; }
    LevelObject* Nearest() const { return nearest.get(); }
    bool IsDragging() const { return dragging; }
    UI::Menus::MenuPanel& KindMenu() { return kindMenu; }

protected:
    void OpenKindMenu();

    PhysicsWorld* world;
    ContentCache* content = nullptr;
    std::shared_ptr<LevelObject> nearest;
    std::shared_ptr<LevelObject> clipboard;
    std::vector<std::shared_ptr<LevelObject>> objects;
    std::map<std::string, std::shared_ptr<LevelObject>> kinds;
    UI::Menus::MenuPanel kindMenu;
    std::vector<std::string> propertyKeys;
    bool dragging = false;
    bool editingProperties = false;
    int propertyIndex = 0;
};

}  // namespace Quenby::Objects
