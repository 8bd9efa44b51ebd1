#pragma once
// The placed assets of a level: one asset tree per depth, and per depth the assets the camera sees,
// refreshed once per frame and drawn in display-name order.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "scene/AssetSystem/AssetTree.h"
#include "scene/Editor/MenuPanel.h"
#include "engine/AssetSystem/IGenerator.h"
#include "framework/input/Keys.h"
#include "scene/LayerSystem/EditableLayerBase.h"

namespace Quenby::Display {
class Camera;
}

namespace Quenby::AssetSystem {

class AssetLayer : public LayerSystem::EditableLayerBase {
public:
    using RecordList = LayerSystem::RecordList;
    using Rectangle = Corbel::Framework::Rectangle;

    static constexpr size_t RecordsPerLine = 5;
    static constexpr size_t FieldsPerRecord = 5;
    // Told the pixel area of every asset drawn, before it is drawn (the game's fill-rate meter fills it).
    static inline void (*PixelsDrawnHook)(int64_t area) = nullptr;

    // Starts the shared asset numbering again from 0.
    explicit AssetLayer(std::string name);

    // False, with a log line naming the asset, when its bounds miss the depth's root rectangle.
    bool AddAsset(float depth, std::shared_ptr<Asset> asset);
    void ClearDepth(float depth);
    void SetIndexByName(const std::string& name, Corbel::Framework::Color colour, float depth);
    void UpdateVisible(float frameTime, const Display::Camera& camera);
    void DrawDepthAnaglyph(ILayer::SpriteBatch& batch, float depth);
    void RegisterGenerator(Corbel::Framework::Input::Keys key, std::shared_ptr<IGenerator> generator) { Generators[key] = std::move(generator); }

    std::string GetName() override;
    // Header lines name the texture of the records after them; a depth loaded twice adds to its one tree.
    void Load(ContentCache* content, const RecordList& records, float depth) override;
    std::optional<RecordList> Save(float depth) override;
    void RegisterDepths(ContentCache* content) override;
    void ClearAll() override;
    void DrawDepth(ILayer::SpriteBatch& batch, float depth) override;
    void DrawDepthOverlay(ILayer::SpriteBatch&, float) override {}

    std::string GetDisplayName() override;
    std::string GetDescription() override;
    void OnEditingStarted() override {}
    // A held asset goes back into the tree of the working depth, filed at its new bounds.
    void ReleaseSelection() override;
    bool ResetEditState() override { return true; }
    // The asset editor: hover the asset under the cursor, pick it up, turn, scale and flip it, put it down,
    // stamp a row of ten copies (J), add one from the texture browser (O); generators fire on their keys.
    void HandleEditorInput(const GameTime& gameTime, InputState& input, EditorGrid& grid) override;
    void CopySelection(EditorGrid& grid) override;
    void PasteClipboard(EditorGrid& grid) override;
    void RemoveHovered(EditorGrid& grid) override;
    void DrawEditorOverlay(ILayer::SpriteBatch& batch) override;
    void DrawEditing(ILayer::SpriteBatch& batch, Rectangle visible) override;
    void OnTextureChosen(const std::string& contentName);

    const AssetTree* TreeAt(float depth) const;
    const std::vector<Asset*>* VisibleAt(float depth) const;

    ContentCache* Content = nullptr;
    std::map<Corbel::Framework::Input::Keys, std::shared_ptr<IGenerator>> Generators;
    std::shared_ptr<Asset> Selected;
    std::shared_ptr<Asset> Hovered;
    std::shared_ptr<Asset> Clipboard;
    UI::Menus::FolderBrowserMenu TextureBrowser;
    Corbel::Framework::Vector2 BrowserCursor{0.0f, 0.0f};
    std::string Name;
    int32_t DrawnCount = 0;
    int32_t AddedCount = 0;

private:
    AssetTree& TreeFor(float depth);
    bool FileAsset(float depth, std::shared_ptr<Asset> asset);

    std::map<float, std::unique_ptr<AssetTree>> trees;
    std::map<float, std::vector<Asset*>> visible;
    std::vector<Asset*> hoverCandidates;
};

}  // namespace Quenby::AssetSystem
