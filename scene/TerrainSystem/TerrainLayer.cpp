/*
 * Keeps the level's terrain pieces and the bodies they have in the physics world in step. Load
 * fills the list from records and Save writes it back, while AddPiece and RemovePiece are the way
 * in and out during editing: the first rebuilds a piece's bodies, the second takes them out of the
 * world and returns ownership. SelectedPiece and HoveredPiece are plain pointers into this list or
 * to a carried piece, so whatever removes a piece must also clear them. The geometry helpers at
 * the end order points around their centre, which merging needs to form a new outline.
 */
#include "scene/TerrainSystem/TerrainLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/Content/ContentCache.h"
#include "framework/graphics/SpriteBatch.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "scene/Editor/EditorGrid.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "scene/LayerSystem/RecordText.h"
#include "scene/TerrainSystem/TerrainType.h"

namespace Quenby::TerrainSystem {

using Corbel::Framework::Color;
namespace Format = LayerSystem::LevelFormat;

// The palette's callback holds this, so the layer must stay at the same address for as long as it
// owns the palette.
TerrainLayer::TerrainLayer(PhysicsWorld* world)
    : EditableLayerBase(1.0f),
      world(world),
      palette(std::make_unique<TerrainPalette>([this](const std::string& key) { OnTemplateChosen(key); },
                                               Format::TerrainPaletteTitle, Vector2(20.0f, 20.0f), false)) {}

namespace {

// What a kept piece lost when it was cut into polygons.
std::string LossText(const TerrainPiece& piece) {
    std::string text = "terrain piece kept " + std::to_string(piece.Polygons.size()) + " polygons";
    if (piece.LostPolygons > 0)
        text += ", lost " + std::to_string(piece.LostPolygons) + " the physics refuses (" + piece.LostPolygonProblem + ")";
    if (piece.PartitionIncomplete) text += ", lost the part of its outline that ear clipping could not cut";
    return text;
}

}  // namespace

std::string TerrainLayer::GetName() { return Format::TerrainLayerFile; }
std::string TerrainLayer::GetDisplayName() { return Format::TerrainDisplayName; }
std::string TerrainLayer::GetDescription() { return Format::TerrainDescription; }

// Appends directly instead of through AddPiece, so loading neither marks the layer as modified nor
// smooths the pieces again.
void TerrainLayer::Load(ContentCache*, const RecordList& records, float) {
    LayerSystem::ReadEachRecord(records.size(), [&](size_t i) {
        auto piece = std::make_unique<TerrainPiece>(world, records[i]);
        if (piece->Polygons.empty()) {
            // The exception destroys the piece, so its bodies must leave the world first or they
            // would stay there without an owner.
            RemoveBodies(*piece);
            throw Corbel::Framework::FormatException(std::string("terrain outline gives no polygon the physics accepts") +
                                                     (piece->LostPolygonProblem ? std::string(": ") + piece->LostPolygonProblem : ""));
        }
        if (piece->LostPolygons > 0 || piece->PartitionIncomplete) LayerSystem::RecordLog::Note(i, LossText(*piece));
        pieces.push_back(std::move(piece));
    });
}

// Terrain exists at depth 1 only; other depths give no record list at all, which differs from an
// empty one. A carried piece is not in pieces, so it must be put down before saving.
std::optional<TerrainLayer::RecordList> TerrainLayer::Save(float depth) {
    if (depth != 1.0f) return std::nullopt;
    RecordList records;
    for (const auto& piece : pieces) records.push_back(piece->ToString());
    return records;
}

void TerrainLayer::RegisterDepths(ContentCache* cache) {
    content = cache;
    if (cache) palette->LoadContent(*cache);
    palette->Clear();
    palette->Layout();
}

TerrainPiece* TerrainLayer::AddPiece(std::unique_ptr<TerrainPiece> piece, const VertexList& outline, bool takeControlPoints) {
    if (takeControlPoints) piece->SetControlPoints(outline);
    // Smooth refills the piece's own outline, so a caller passing it gets the smoothed one.
    const bool ownOutline = &outline == &piece->Outline;
    // Copied before Smooth runs, so a list that belongs to the piece is still used as it was
    // passed in.
    const VertexList given = outline;
    piece->Smooth();
    piece->Rebuild(ownOutline ? piece->Outline : given);
    pieces.push_back(std::move(piece));
    modified = true;
    // The pointer stays valid while the vector grows, because the vector moves only the owners and
    // not the pieces.
    return pieces.back().get();
}

TerrainPiece* TerrainLayer::AddPiece(std::unique_ptr<TerrainPiece> piece, bool takeControlPoints) {
    // Taken before the move: the piece itself stays where it is, so its outline can still be
    // passed by reference. That same reference is how the other overload recognises the piece's
    // own outline.
    TerrainPiece& p = *piece;
    return AddPiece(std::move(piece), p.Outline, takeControlPoints);
}

void TerrainLayer::RemoveBodies(TerrainPiece& piece) {
    if (world)
        for (auto* body : piece.Bodies) world->RemoveBody(body);
    piece.ForgetBodies();
}

// Finds the piece by address and gives ownership to the caller; ignoring the result destroys the
// piece.
std::unique_ptr<TerrainPiece> TerrainLayer::RemovePiece(const TerrainPiece* piece, bool markModified) {
    auto it = std::find_if(pieces.begin(), pieces.end(), [&](const auto& p) { return p.get() == piece; });
    if (it == pieces.end()) return nullptr;
    // Moved out before the erase, which would otherwise destroy the piece while its bodies are
    // still in the world.
    std::unique_ptr<TerrainPiece> removed = std::move(*it);
    pieces.erase(it);
    RemoveBodies(*removed);
    if (SelectedPiece == removed.get()) SelectedPiece = nullptr;
    if (HoveredPiece == removed.get()) HoveredPiece = nullptr;
    if (markModified) modified = true;
    return removed;
}

bool TerrainLayer::AnyPieceAt(Vector2 point) const {
    return std::any_of(pieces.begin(), pieces.end(), [&](const auto& p) { return p->BodyAt(point) != nullptr; });
}

std::optional<float> TerrainLayer::LowestGround() const {
    std::optional<float> lowest;
    for (const auto& piece : pieces)
        for (const Vector2& p : piece->Outline)
            if (!lowest || p.Y > *lowest) lowest = p.Y;
    return lowest;
}

void TerrainLayer::ChangeSmoothing(int32_t delta) {
    if (!SelectedPiece) return;
    SelectedPiece->SmoothingSteps += delta;
    // Smooth must run first, because it refills the outline that Partition then cuts.
    SelectedPiece->Smooth();
    SelectedPiece->Partition(SelectedPiece->Outline);
    if (grid) grid->SetCursorPosition(SelectedPiece->Centre);
}

void TerrainLayer::IncreaseSmoothing() { ChangeSmoothing(1); }
void TerrainLayer::DecreaseSmoothing() { ChangeSmoothing(-1); }

bool TerrainLayer::CompareAngles(Vector2 a, Vector2 b) {
    return std::atan2(static_cast<double>(a.Y), static_cast<double>(a.X)) >
           std::atan2(static_cast<double>(b.Y), static_cast<double>(b.X));
}

// The centre is the mean of the points. The corners (0, 0), (2, 0), (2, 2), (0, 2) have their
// centre at (1, 1) and come out as (0, 2), (2, 2), (2, 0), (0, 0). An empty list returns early to
// avoid dividing by zero.
TerrainLayer::VertexList TerrainLayer::SortAroundCentroid(const VertexList& points) {
    if (points.empty()) return points;
    Vector2 sum(0.0f, 0.0f);
    for (const Vector2& p : points) sum = sum + p;
    const Vector2 c = sum / static_cast<float>(points.Count());
    VertexList offsets;
    for (const Vector2& p : points) offsets.Add(p - c);
    std::stable_sort(offsets.begin(), offsets.end(), CompareAngles);
    for (Vector2& p : offsets) p = p + c;
    return offsets;
}

std::string TerrainLayer::PointsToText(const VertexList& points) {
    std::string text;
    for (const Vector2& p : points)
        text.append("(").append(LayerSystem::FloatText(p.X)).append(",").append(LayerSystem::FloatText(p.Y)).append(") ");
    return text;
}

void TerrainLayer::MergeTouchingPieces() {
    // A joined piece may touch one that was already compared, so the whole comparison is repeated,
    // at most five times.
    for (int pass = 0; pass < 5; ++pass) {
        for (size_t j = 0; j < pieces.size(); ++j) {
            for (size_t k = 1; k < pieces.size(); ++k) {
                if (k == j) continue;
                const VertexList shared = pieces[j]->SharedControlPoints(*pieces[k]);
                if (shared.Count() != 2) continue;
                // Both shared points are left out: two pieces of four points each give 2 + 2 = 4
                // points.
                VertexList merged;
                for (const Vector2& p : pieces[j]->ControlPoints)
                    if (!shared.Contains(p)) merged.Add(p);
                for (const Vector2& p : pieces[k]->ControlPoints)
                    if (!shared.Contains(p)) merged.Add(p);
                merged = SortAroundCentroid(merged);
                // Checked before anything is removed, so a pair with too few points left stays
                // untouched.
                if (merged.Count() < TerrainPiece::MinControlPoints) continue;
                RemoveBodies(*pieces[j]);
                RemoveBodies(*pieces[k]);
                if (SelectedPiece == pieces[j].get() || SelectedPiece == pieces[k].get()) SelectedPiece = nullptr;
                pieces[j] = std::make_unique<TerrainPiece>(world, merged);
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(k));
                // Erasing k shifts later pieces down by one. With j = 3 and k = 1 the joined piece
                // moves to 2, and k steps back so that the loop next visits the piece that slid
                // into slot 1. As k starts at 1, it cannot drop below zero.
                if (j > k) --j;
                --k;
                modified = true;
            }
        }
    }
}

}  // namespace Quenby::TerrainSystem
