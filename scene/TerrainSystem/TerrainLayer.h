#pragma once
// The terrain pieces of a level and their static bodies.
#include <memory>
#include <vector>

#include "scene/LayerSystem/EditableLayerBase.h"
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
    void OnEditingStarted() override {}
    void ReleaseSelection() override;
    void HandleEditorInput(const GameTime& gameTime, InputState& input, EditorGrid& grid) override;
    void CopySelection(EditorGrid&) override {}
    void PasteClipboard(EditorGrid&) override {}
    void RemoveHovered(EditorGrid&) override {}
    void DrawEditorOverlay(ILayer::SpriteBatch&) override {}
    // The outlines of every convex polygon in its type's colour, while edited or while all are shown.
    void DrawEditing(ILayer::SpriteBatch& batch, Rectangle visible) override;

    // Takes the piece; its control points become the outline when asked; smooths it and builds its bodies.
    TerrainPiece* AddPiece(std::unique_ptr<TerrainPiece> piece, const VertexList& outline, bool takeControlPoints);
    TerrainPiece* AddPiece(std::unique_ptr<TerrainPiece> piece, bool takeControlPoints);
    // Takes the piece's bodies out of the world and hands the piece back; nothing for a piece that is
    // not in the layer (one removed before).
    std::unique_ptr<TerrainPiece> RemovePiece(const TerrainPiece* piece, bool markModified);
    // Simulation units.
    bool AnyPieceAt(Vector2 point) const;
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

private:
    void ChangeSmoothing(int32_t delta);
    void RemoveBodies(TerrainPiece& piece);

    std::vector<std::unique_ptr<TerrainPiece>> pieces;
    PhysicsWorld* world;
    EditorGrid* grid = nullptr;
    ContentCache* content = nullptr;
};

}  // namespace Quenby::TerrainSystem
