// The terrain piece's editing operations and its drawing in the level editor.
#include <cmath>
#include <limits>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Line.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/MathUtil.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/math/MathHelper.h"
#include "scene/Editor/EditorGrid.h"
#include "scene/TerrainSystem/TerrainPiece.h"
#include "scene/TerrainSystem/TerrainType.h"

namespace Quenby::TerrainSystem {

using Corbel::Framework::SpriteEffects;
using Utilities::TruncateToInt;

namespace {

float Distance(TerrainPiece::Vector2 a, TerrainPiece::Vector2 b) { return TerrainPiece::Vector2::Distance(a, b); }

// The control point that mirrors outline index i, when there is one.
template <typename Set>
void ForOutline(TerrainPiece& piece, Set&& set) {
    // In the outline each control point is followed by SmoothingSteps points in between: with 3
    // steps the stride is 4, and outline indices 0, 4 and 8 stand for control points 0, 1 and 2.
    // Without smoothing the lists match one to one.
    const int32_t stride = piece.SmoothingSteps + 1;
    for (int32_t i = 0; i < piece.Outline.Count(); ++i) {
        auto& p = piece.Outline[static_cast<size_t>(i)];
        p = set(i, p);
        const int32_t c = i / stride;
        // The control point takes the same value as its twin, which keeps both lists in step; the
        // range test covers an outline with more strides than control points.
        if (i % stride == 0 && c < piece.ControlPoints.Count()) piece.ControlPoints[static_cast<size_t>(c)] = p;
    }
}

}  // namespace

// Index -1 stands for the centre. The strict comparison lets the lowest index win when two control
// points are equally near, such as a freshly duplicated pair.
TerrainPiece::Vector2 TerrainPiece::SelectNearest(Vector2 position) {
    float nearest = std::numeric_limits<float>::infinity();
    SelectedIndex = -1;
    for (int32_t i = 0; i < ControlPoints.Count(); ++i) {
        const float d = Distance(ControlPoints[static_cast<size_t>(i)], position);
        if (d < nearest) {
            nearest = d;
            SelectedIndex = i;
        }
    }
    // The centre wins only when it is strictly nearer than the best control point; on a tie the
    // control point stays selected.
    if (ControlPoints.empty() || Distance(Centre, position) < nearest) SelectedIndex = -1;
    return GetSelectedPoint();
}

TerrainPiece::Vector2 TerrainPiece::GetSelectedPoint() const {
    if (SelectedIndex < 0 || SelectedIndex >= ControlPoints.Count()) return Centre;
    return ControlPoints[static_cast<size_t>(SelectedIndex)];
}

// With no control point selected the whole piece is carried so that its centre lands on the
// position. Otherwise only the point and its outline twin move, and MoveSelected refreshes the
// shape afterwards.
void TerrainPiece::SetSelectedPoint(Vector2 position) {
    if (SelectedIndex < 0 || SelectedIndex >= ControlPoints.Count()) {
        MoveTo(position);
        return;
    }
    ControlPoints[static_cast<size_t>(SelectedIndex)] = position;
    const int32_t twin = OutlineIndexOf(SelectedIndex);
    if (twin < Outline.Count()) Outline[static_cast<size_t>(twin)] = position;
}

TerrainPiece::Vector2 TerrainPiece::GetPreviousPoint() const {
    if (ControlPoints.empty()) return Centre;
    // The centre (-1) and the first point both step back to the last one: with 5 points, indices
    // -1 and 0 give 4.
    const int32_t i = SelectedIndex <= 0 ? ControlPoints.Count() - 1 : SelectedIndex - 1;
    return ControlPoints[static_cast<size_t>(i)];
}

TerrainPiece::Vector2 TerrainPiece::GetNextPoint() const {
    if (ControlPoints.empty()) return Centre;
    // Adding 1 before the remainder makes -1 give the first point and the last index wrap round to
    // it: with 5 points, 4 becomes 5 % 5 = 0.
    return ControlPoints[static_cast<size_t>((SelectedIndex + 1) % ControlPoints.Count())];
}

void TerrainPiece::MoveSelected(Vector2 delta) {
    if (SelectedIndex < 0 || SelectedIndex >= ControlPoints.Count()) {
        Translate(delta);
        return;
    }
    SetSelectedPoint(GetSelectedPoint() + delta);
    UpdateShape();
    Smooth();
}

void TerrainPiece::InsertSelectedPoint() {
    if (SelectedIndex < 0 || SelectedIndex >= ControlPoints.Count())
        throw Corbel::Framework::ArgumentOutOfRangeException("SelectedIndex", "A point is inserted beside a control point.");
    // The copy goes in at the selected index and the original moves up one, so the selection now
    // names the copy; the two coincide until MoveSelected pulls one away.
    ControlPoints.Insert(SelectedIndex, ControlPoints[static_cast<size_t>(SelectedIndex)]);
    Smooth();
    UpdateShape();
}

void TerrainPiece::RemoveSelectedPoint(Editor::EditorGrid& grid) {
    ControlPoints.Remove(GetSelectedPoint());
    Smooth();
    UpdateShape();
    // The old index may now name another point or lie past the end, so the selection is chosen
    // afresh from the cursor, which then jumps to the chosen point, or to the centre when no
    // control point is left.
    grid.SetCursorPosition(SelectNearest(grid.GetCursorPosition()));
}

// All three move together so that offsets from the centre stay the same; BaseShape needs no change
// because ScaleBy reads it as offsets from Centre.
void TerrainPiece::Translate(Vector2 delta) {
    for (Vector2& p : Outline) p = p + delta;
    for (Vector2& p : ControlPoints) p = p + delta;
    Centre = Centre + delta;
}

void TerrainPiece::MoveTo(Vector2 position) { Translate(position - Centre); }

TerrainPiece::Vector2 TerrainPiece::SnapNextPointToGrid() {
    if (ControlPoints.empty()) throw Corbel::Framework::InvalidOperationException("The piece has no control points.");
    // Successive calls take the control points in turn: with 4 points, index 3 is followed by 0.
    // The remainder also brings an index from a longer list back into range.
    SnapIndex = (SnapIndex + 1) % ControlPoints.Count();
    const Vector2 p = ControlPoints[static_cast<size_t>(SnapIndex)];
    Translate(Editor::EditorGrid::Snap(p) - p);
    return ControlPoints[static_cast<size_t>(SnapIndex)];
}

void TerrainPiece::ScaleBy(float dx, float dy) {
    UpdateShape();
    Scale = Vector2(std::clamp(Scale.X + dx, 0.1f, 10.0f), std::clamp(Scale.Y + dy, 0.1f, 10.0f));
    auto atBound = [](float v) { return v == 0.1f || v == 10.0f; };
    if (atBound(Scale.X) && atBound(Scale.Y)) return;
    // Points are rebuilt from BaseShape rather than multiplied again, so steps add up in Scale:
    // from 1.0, a step of 0.25 puts a base offset of 4 at 5 from the centre. BaseShape needs an
    // entry for each outline index.
    ForOutline(*this, [&](int32_t i, Vector2) { return Centre + Vector2::Multiply(BaseShape[static_cast<size_t>(i)], Scale); });
}

void TerrainPiece::RotateBy(float angle) {
    ForOutline(*this, [&](int32_t, Vector2 p) {
        const Vector2 d = p - Centre;
        const float length = d.Length();
        if (length == 0.0f) return p;  // the centre itself has no direction to turn
        const float a = Corbel::Framework::MathHelper::WrapAngle(Utilities::MathUtil::AngleOf(Vector2::Normalize(d)) + angle);
        return Centre + Vector2(std::cos(a), std::sin(a)) * length;
    });
}

void TerrainPiece::MirrorHorizontal() {
    float low = std::numeric_limits<float>::infinity(), high = -low;
    for (const Vector2& p : Outline) low = std::min(low, p.X), high = std::max(high, p.X);
    // The axis is the middle of the outline's extent, not Centre, so the piece keeps its place:
    // for X from 2 to 10 the axis is 6, and a point at 3 goes to 12 - 3 = 9.
    const float m = (low + high) / 2.0f;
    ForOutline(*this, [&](int32_t, Vector2 p) { return Vector2(2.0f * m - p.X, p.Y); });
}

void TerrainPiece::MirrorVertical() {
    float low = std::numeric_limits<float>::infinity(), high = -low;
    for (const Vector2& p : Outline) low = std::min(low, p.Y), high = std::max(high, p.Y);
    const float m = (low + high) / 2.0f;
    ForOutline(*this, [&](int32_t, Vector2 p) { return Vector2(p.X, 2.0f * m - p.Y); });
}

TerrainPiece::Color TerrainPiece::GetTypeColor(int32_t type) { return EditorColorOf(type); }

void TerrainPiece::DrawOutline(const VertexList& points, SpriteBatch& batch, Rectangle view, Color colour, float alpha,
                               bool withMarker) {
    const int32_t n = points.Count();
    if (n == 0) return;
    // An empty rectangle switches the view test off, so each edge is drawn.
    const bool all = view == Rectangle::Empty;
    auto inView = [&](Vector2 p) { return view.Contains(TruncateToInt(p.X), TruncateToInt(p.Y)); };
    if (Content::ContentCache::LineTexture) {
        for (int32_t i = 0; i < n; ++i) {
            // The remainder closes the ring: with 4 points the last edge joins 3 to 0.
            const Vector2 a = points[static_cast<size_t>(i)], b = points[static_cast<size_t>((i + 1) % n)];
            if (all || inView(a) || inView(b)) Display::Line(a, b).Draw(batch, colour, alpha);
        }
    }
    if (withMarker && Content::ContentCache::SmallMarker)
        batch.Draw(Content::ContentCache::SmallMarker, points.GetCentroid() - Vector2(2.0f, 2.0f), std::nullopt, colour, 0.0f,
                   Vector2(0.0f, 0.0f), alpha, SpriteEffects::None, 0.0f);
}

void TerrainPiece::DrawPolygons(SpriteBatch& batch, Rectangle view, float alpha) const {
    // A polygon without an entry in PolygonTypes takes the colour of type 0.
    for (size_t i = 0; i < Polygons.size(); ++i)
        DrawOutline(Polygons[i], batch, view, GetTypeColor(i < PolygonTypes.size() ? PolygonTypes[i] : 0), alpha, false);
}

void TerrainPiece::Draw(SpriteBatch& batch, Rectangle view, Color colour, float alpha, bool withMarker, bool withPolygons) const {
    DrawOutline(Outline, batch, view, colour, alpha, withMarker);
    if (withPolygons) DrawPolygons(batch, view, alpha);
}

void TerrainPiece::DrawInFirstTypeColor(SpriteBatch& batch, Rectangle view, float alpha, bool withMarker,
                                        bool withPolygons) const {
    Draw(batch, view, GetTypeColor(PolygonTypes.empty() ? 0 : PolygonTypes.front()), alpha, withMarker, withPolygons);
}

void TerrainPiece::DrawCentreMarker(SpriteBatch& batch, Color colour, float scale) const {
    if (!Content::ContentCache::SmallMarker) return;
    batch.Draw(Content::ContentCache::SmallMarker, Centre - Vector2(2.0f, 2.0f), std::nullopt, colour, 0.0f,
               Vector2(0.0f, 0.0f), scale, SpriteEffects::None, 0.0f);
}

void TerrainPiece::DrawControlMarkers(SpriteBatch& batch, Rectangle, bool withCentre) const {
    if (!Content::ContentCache::SmallMarker) return;
    for (const Vector2& p : ControlPoints)
        batch.Draw(Content::ContentCache::SmallMarker, p - Vector2(2.0f, 2.0f), std::nullopt, Color(0, 0, 255, 255), 0.0f,
                   Vector2(0.0f, 0.0f), 1.0f, SpriteEffects::None, 0.0f);
    if (withCentre) DrawCentreMarker(batch, Color(255, 165, 0, 255), 1.0f);
}

TerrainPiece::VertexList TerrainPiece::IconPoints(Rectangle cell) const {
    const auto centre = cell.GetCenter();
    const Vector2 c(static_cast<float>(centre.X), static_cast<float>(centre.Y));
    float minX = std::numeric_limits<float>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    for (const Vector2& p : Outline) {
        minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    }
    // An empty outline leaves both at minus infinity, so neither test below passes, and the NaN
    // midpoint is not used by any point.
    const float w = maxX - minX, h = maxY - minY;
    // A flat or empty outline fits along the axis it has; without either it keeps its size.
    float s = 1.0f;
    if (w > 0.0f) s = static_cast<float>(cell.Width) / w;
    // Width sets the scale first, and height replaces it when the result would be too tall: a 64
    // by 128 outline in a 32 by 32 cell gives 0.5, but 0.5 * 128 = 64 is over 32, so the scale
    // becomes 0.25 and the icon 16 by 32.
    if (h > 0.0f && (w <= 0.0f || s * h > static_cast<float>(cell.Height))) s = static_cast<float>(cell.Height) / h;
    const Vector2 m((minX + maxX) / 2.0f, (minY + maxY) / 2.0f);
    VertexList mapped;
    for (const Vector2& p : Outline) mapped.Add(c + (p - m) * s);
    return mapped;
}

// The view is tested against the points as mapped into the cell, not against the piece's place in
// the level.
void TerrainPiece::DrawIcon(Rectangle cell, SpriteBatch& batch, Rectangle view, Color colour, float alpha) const {
    DrawOutline(IconPoints(cell), batch, view, colour, alpha, false);
}

}  // namespace Quenby::TerrainSystem
