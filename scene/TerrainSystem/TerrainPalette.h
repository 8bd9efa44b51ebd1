#pragma once
// The terrain editor's palette: a menu of kept pieces (templates), entry i standing for template i and keyed
// by its decimal index; choosing one places a copy at the cursor. Every kept template is appended as a line
// to the template file in the Documents folder, written crash-safely.
#include <memory>
#include <string>
#include <vector>

#include "scene/Editor/MenuPanel.h"
#include "scene/TerrainSystem/TerrainPiece.h"

namespace Quenby::TerrainSystem {

class TerrainPalette : public UI::Menus::MenuPanel {
public:
    // Below the Documents folder.
    static constexpr const char* TemplateFile = "Editor/terrain_templates.txt";
    // A template is a line of a few hundred bytes: past this the file is none of the editor's.
    static constexpr std::uint64_t MaxTemplateFileBytes = 4 << 20;
    static constexpr float CellHeight = 48.0f;
    static constexpr const char* WidthLabel = "w: ";
    static constexpr const char* HeightLabel = "  h: ";

    TerrainPalette(UI::Menus::MenuCallback callback, std::string title, Vector2 position, bool flag);

    void LoadContent(ContentCache& content) override;
    void HandleInput(const GameTime& time, InputState& input) override;
    void Draw(SpriteBatch& batch) override;

    // Keeps a copy of the piece (without bodies), so the template never refers to a piece that goes away.
    void AddTemplate(const TerrainPiece& piece);
    // KeyNotFoundException for a key that names no template.
    const TerrainPiece& GetTemplate(const std::string& key) const;
    void ClearTemplates() { templates.clear(); }
    void Clear();
    void ReindexEntries();
    // With a piece: keeps it as a template with its own entry and appends its line to the template file.
    // Without: renumbers the entries. False when the file could not be written (the template is still kept).
    bool SaveTemplates(const TerrainPiece* piece);
    static std::string TemplatePath();

    size_t TemplateCount() const { return templates.size(); }
    // The cell of template i, where Draw puts it: scrolled, when the cells are more than the screen holds, so
    // that the selected one is wholly on it.
    Rectangle CellOf(size_t index) const;
    void KeepSelectionInView() override;

private:
    std::vector<std::unique_ptr<TerrainPiece>> templates;
};

}  // namespace Quenby::TerrainSystem
