/*
 * Keeps the editor's cursor and draws it, with a grid around it while snapping is on. Step moves
 * an unrounded cursor, and the getters round it to the grid on the way out, so reading a position
 * never changes it. Cell size and the column and row counts are static, so every grid object
 * shares them.
 */
#include "scene/Editor/EditorGrid.h"

#include <cmath>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Camera.h"
#include "engine/Utilities/FloatToInt.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"

namespace Quenby::Editor {

using Corbel::Framework::Color;
using Corbel::Framework::SpriteEffects;
using Utilities::TruncateToInt;

namespace {
constexpr int GridWidth = 2560;
constexpr int GridHeight = 1440;
constexpr float LineAlpha = 0.3f;
}  // namespace

EditorGrid::EditorGrid() {
    // Whole cells across the grid area: with 40-unit cells, 2560 / 40 = 64 columns and 1440 / 40 =
    // 36 rows.
    Columns = GridWidth / CellSize;
    Rows = GridHeight / CellSize;
}

void EditorGrid::LoadContent(Content::ContentCache& content, const std::string& textureName) {
    SetCursorTexture(content.Load<Texture2D>(textureName));
}

void EditorGrid::SetCursorTexture(std::shared_ptr<Texture2D> texture) {
    CursorTexture = std::move(texture);
    origin = CursorTexture ? Vector2(CursorTexture->Width() / 2.0f, CursorTexture->Height() / 2.0f) : Vector2(0, 0);
}

EditorGrid::Vector2 EditorGrid::Snap(Vector2 point) {
    const double cell = CellSize;
    // In the default rounding mode a half goes to the even cell: with cells of 40, 20 snaps to 0
    // but 60 snaps to 80.
    return Vector2(static_cast<float>(std::nearbyint(point.X / cell) * cell),
                   static_cast<float>(std::nearbyint(point.Y / cell) * cell));
}

// Step leaves the stored cursor unrounded because a stick step of 7 is less than half a 40-unit
// cell; rounding it back each frame would hold the cursor in place.
EditorGrid::Vector2 EditorGrid::GetCursorPosition() const { return snapping ? Snap(cursor) : cursor; }

void EditorGrid::SetCursorPosition(Vector2 point) { cursor = snapping ? Snap(point) : point; }

EditorGrid::Vector2 EditorGrid::GetCursorPositionAtDepth(float depth) const {
    Vector2 c = GetCursorPosition();
    // Only the axes that have parallax are divided: 0 is X, 1 is Y, 2 is both. The depth must not
    // be 0.
    const int axes = Display::Camera::ParallaxAxes;
    if (axes == 0 || axes == 2) c.X /= depth;
    if (axes == 1 || axes == 2) c.Y /= depth;
    return c;
}

EditorGrid::Rectangle EditorGrid::GetCursorRectangle(float depth) const {
    const Vector2 c = GetCursorPositionAtDepth(depth);
    const float width = CursorTexture ? static_cast<float>(CursorTexture->Width()) : 0.0f;
    const int height = CursorTexture ? CursorTexture->Height() : 0;
    return Rectangle(TruncateToInt(c.X - origin.X), TruncateToInt(c.Y - origin.Y), TruncateToInt(width / depth), height);
}

EditorGrid::Vector2 EditorGrid::GetSnappedDelta() const {
    if (!snapping) return velocity;
    // Zero until the move crosses the middle of a cell, then a whole cell: from 18 with velocity
    // 7, Snap(25) - Snap(18) = 40 - 0.
    return Snap(cursor + velocity) - Snap(cursor);
}

void EditorGrid::SnapOn() {
    snapping = true;
    // Set before the cursor is snapped, since Snap reads the cell size.
    CellSize = DefaultCellSize;
    cursor = Snap(cursor);
}

std::string EditorGrid::GetStatusText(Vector2 point) const {
    const Vector2 c = GetCursorPosition();
    const Vector2 d = c - (snapping ? Snap(point) : point);
    auto signed_ = [](float v) { return (v >= 0.0f ? "+" : "") + std::to_string(TruncateToInt(v)); };
    return "X: " + std::to_string(TruncateToInt(c.X)) + "(" + signed_(d.X) + ")  Y: " + std::to_string(TruncateToInt(c.Y)) +
           "(" + signed_(d.Y) + ")";
}

void EditorGrid::Step(bool leftShiftHeld, bool rightShiftHeld, Vector2 stick) {
    const float target = leftShiftHeld ? 40.0f : rightShiftHeld ? 2.0f : 7.0f;
    // Closes a fifth of the gap to the target on each call, so speed depends on the frame rate:
    // from rest towards 7 it goes 1.4, then 2.52. Left Shift wins when both are held.
    speed = static_cast<float>(speed + (static_cast<double>(target) - speed) * 0.2);
    velocity = stick * speed;
    cursor = cursor + velocity;
}

void EditorGrid::Draw(SpriteBatch& batch) const {
    const Vector2 c = GetCursorPosition();
    const Color tint = Color::White * alpha;
    if (marker && Content::ContentCache::SmallMarker) {
        batch.Draw(Content::ContentCache::SmallMarker, c - Vector2(2, 2) + origin, std::nullopt, tint, 0.0f, origin, 1.0f,
                   SpriteEffects::None, 0.0f);
    } else if (CursorTexture) {
        batch.Draw(CursorTexture, c, std::nullopt, tint, 0.0f, origin, 1.0f, SpriteEffects::None, 0.0f);
    }
    if (!snapping || !Content::ContentCache::Pixel) return;
    const float cell = static_cast<float>(CellSize);
    // Half the grid is 1280 by 720 at the default size, whole numbers of cells, so lines centred
    // on the snapped cursor fall on snap points.
    const Vector2 half(Columns * cell / 2.0f, Rows * cell / 2.0f);
    const Vector2 start = c - half, end = c + half;
    const Color line = Color::White * LineAlpha;
    // Inclusive, to draw the closing edge: 64 columns need 65 lines.
    for (int i = 0; i <= Columns; ++i) {
        batch.Draw(Content::ContentCache::Pixel,
                   Rectangle(TruncateToInt(start.X + i * cell), TruncateToInt(start.Y), 1, TruncateToInt(end.Y - start.Y)),
                   line);
    }
    for (int i = 0; i <= Rows; ++i) {
        batch.Draw(Content::ContentCache::Pixel,
                   Rectangle(TruncateToInt(start.X), TruncateToInt(start.Y + i * cell), TruncateToInt(end.X - start.X), 1),
                   line);
    }
}

}  // namespace Quenby::Editor
