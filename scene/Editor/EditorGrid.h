#pragma once
// The level editor's cursor, optionally snapped to a square grid.
#include <memory>
#include <string>

#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"

namespace Corbel::Framework::Graphics {
class SpriteBatch;
class Texture2D;
}  // namespace Corbel::Framework::Graphics
namespace Quenby::Content {
class ContentCache;
}

namespace Quenby::Editor {

class EditorGrid {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Rectangle = Corbel::Framework::Rectangle;
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using Texture2D = Corbel::Framework::Graphics::Texture2D;

    static constexpr int DefaultCellSize = 40;
    static inline int CellSize = DefaultCellSize;
    static inline int Columns = 0;
    static inline int Rows = 0;

    EditorGrid();

    void LoadContent(Content::ContentCache& content, const std::string& textureName);
    void SetCursorTexture(std::shared_ptr<Texture2D> texture);

    static Vector2 Snap(Vector2 point);
    Vector2 GetCursorPosition() const;
    void SetCursorPosition(Vector2 point);
    Vector2 GetCursorPositionAtDepth(float depth) const;
    Rectangle GetCursorRectangle(float depth) const;
    Vector2 GetSnappedDelta() const;
    void SetVelocity(Vector2 value) { velocity = value; }
    Vector2 GetVelocity() const { return velocity; }
    bool IsSnapping() const { return snapping; }
    void SetSnapping(bool value) { snapping = value; }
    void SnapOn();
    void SnapOff() { snapping = false; }
    void ShowMarker() { marker = true; }
    void HideMarker() { marker = false; }
    bool IsMarkerShown() const { return marker; }
    float GetSpeed() const { return speed; }
    // "X: <x>(<+dx>)  Y: <y>(<+dy>)", the offset from point (snapped while snapping).
    std::string GetStatusText(Vector2 point) const;

    // One frame of cursor motion from the modifier keys held and the stick value of the input.
    void Step(bool leftShiftHeld, bool rightShiftHeld, Vector2 stick);
    void Draw(SpriteBatch& batch) const;

    std::shared_ptr<Texture2D> CursorTexture;
    bool marker = false;
    float alpha = 1.0f;

private:
    Vector2 cursor{0.0f, 0.0f};
    Vector2 velocity{0.0f, 0.0f};
    Vector2 origin{0.0f, 0.0f};
    float speed = 0.0f;
    bool snapping = false;
};

}  // namespace Quenby::Editor
