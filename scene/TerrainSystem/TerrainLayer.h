#pragma once
// The terrain pieces of a level and their static bodies.
#include <memory>
#include <vector>

#include "framework/math/Rectangle.h"
#include "scene/LayerSystem/EditableLayerBase.h"
#include "scene/TerrainSystem/TerrainPalette.h"
#include "scene/TerrainSystem/TerrainPiece.h"

namespace Quenby::TerrainSystem {

class TerrainLayer : public LayerSystem::EditableLayerBase {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using VertexList = GirderPhysics::Common::VertexList;
    using PhysicsWorld = GirderPhysics::Dynamics::PhysicsWorld;
    using RecordList = LayerSystem::RecordList;

    explicit TerrainLayer(PhysicsWorld* world);

    std::string GetName() override;
    void Load(ContentCache* content, const RecordList& records, float depth) override;
    std::optional<RecordList> Save(float depth) override;
    void RegisterDepths(ContentCache* content) override;
    void ClearAll() override {}
    void DrawDepth(ILayer::SpriteBatch&, float) override {}
    void DrawDepthOverlay(ILayer::SpriteBatch&, float) override {}
    bool RequiresLevelFile() const override { return true; }

    std::string GetDisplayName() override;
    std::string GetDescription() override;
    bool ResetEditState() override { return false; }
    // The terrain editor: points drawn into new outlines, pieces, points and groups picked up and put
    // down, carried pieces scaled, turned, mirrored and snapped, points inserted and removed, types changed,
    // pieces copied and pasted, and the palette of templates.
    void OnEditingStarted() override;
    void ReleaseSelection() override;
    void HandleEditorInput(const GameTime& gameTime, InputState& input, EditorGrid& grid) override;
    void CopySelection(EditorGrid& grid) override;
    void PasteClipboard(EditorGrid& grid) override;
    void RemoveHovered(EditorGrid& grid) override;
    void DrawEditorOverlay(ILayer::SpriteBatch& batch) override;
    // Outlines in their first type's colour while edited or while all are shown, else in red; at depth 1 only.
    void DrawEditing(ILayer::SpriteBatch& batch, Rectangle visible) override;
    void OnTemplateChosen(const std::string& key);

    // Takes the piece; its control points become the outline when asked; smooths it and builds its bodies.
    TerrainPiece* AddPiece(std::unique_ptr<TerrainPiece> piece, const VertexList& outline, bool takeControlPoints);
    TerrainPiece* AddPiece(std::unique_ptr<TerrainPiece> piece, bool takeControlPoints);
    // Takes the piece's bodies out of the world and hands the piece back; nothing for a piece that is
    // not in the layer (one removed before).
    std::unique_ptr<TerrainPiece> RemovePiece(const TerrainPiece* piece, bool markModified);
    // Simulation units.
    bool AnyPieceAt(Vector2 point) const;
    // The largest Y (display units, +Y down) of any piece's outline: nothing below it holds a racer up.
    std::optional<float> LowestGround() const;
    void IncreaseSmoothing();
    void DecreaseSmoothing();
    // Joins pieces that share exactly two control points; the joined pieces' bodies leave the world.
    void MergeTouchingPieces();

    // True when a lies at a larger angle about the origin than b: larger angles first.
    static bool CompareAngles(Vector2 a, Vector2 b);
    static VertexList SortAroundCentroid(const VertexList& points);
    static std::string PointsToText(const VertexList& points);

    const std::vector<std::unique_ptr<TerrainPiece>>& Pieces() const { return pieces; }
    TerrainPiece* SelectedPiece = nullptr;
    bool ShowAll = false;
    void ToggleShowAll() { ShowAll = !ShowAll; }

    // Editor state.
    TerrainPalette& Palette() { return *palette; }
    TerrainPiece* HoveredPiece = nullptr;
    std::vector<std::unique_ptr<TerrainPiece>> Group;
    VertexList DrawnPoints;
    Rectangle SelectionRectangle;
    bool IsCarrying() const { return carrying; }
    bool IsDrawing() const { return drawing; }
    bool IsWholePiece() const { return wholePiece; }
    bool IsRotateMode() const { return rotateMode; }
    bool IsGroupMode() const { return groupMode; }
    Vector2 GetAnchor() const { return anchor; }
    Vector2 GetGrabPoint() const { return grabPoint; }
    const TerrainPiece* Clipboard() const { return clipboard.get(); }

private:
    void Drop(EditorGrid& grid);
    void EditCarried(InputState& input, EditorGrid& grid);
    void EditDrawing(InputState& input, EditorGrid& grid);
    void EditIdle(InputState& input, EditorGrid& grid);
    void PickUp(TerrainPiece* piece);

    void ChangeSmoothing(int32_t delta);
    void RemoveBodies(TerrainPiece& piece);

    std::vector<std::unique_ptr<TerrainPiece>> pieces;
    PhysicsWorld* world;
    EditorGrid* grid = nullptr;
    ContentCache* content = nullptr;
    std::unique_ptr<TerrainPalette> palette;
    // The piece carried or being drawn, out of the layer while it is.
    std::unique_ptr<TerrainPiece> held;
    std::unique_ptr<TerrainPiece> clipboard;
    Vector2 anchor{0.0f, 0.0f};
    Vector2 grabPoint{0.0f, 0.0f};
    Vector2 copyAnchor{0.0f, 0.0f};
    bool carrying = false;
    bool drawing = false;
    bool hintShown = false;
    bool wholePiece = false;
    bool rotateMode = false;
    bool groupMode = false;
};

}  // namespace Quenby::TerrainSystem
