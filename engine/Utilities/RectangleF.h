/*
 * Holds a rectangle as a position and a size, from which edges, corners and area are computed on
 * each call. Nothing derived is stored, so the fields may be changed directly or through Set
 * without any update step. Drawing takes the batch from the caller.
 */
#pragma once

#include <string>
#include <vector>

#include "framework/math/Color.h"
#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"

namespace Corbel::Framework::Graphics {
// Declared but not included: the class takes the batch by reference only.
class SpriteBatch;
}

namespace Quenby::Utilities {

// A rectangle of four floats.
class RectangleF {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Rectangle = Corbel::Framework::Rectangle;
    using Color = Corbel::Framework::Color;
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;

    RectangleF() = default;
    RectangleF(float x, float y, float width, float height);
    // A call mixing int and float arguments is ambiguous between this and the float overload and
    // does not compile.
    RectangleF(int x, int y, int width, int height);
    RectangleF(Vector2 a, Vector2 b);

    static RectangleF CreateEmpty() { return RectangleF(0.0f, 0.0f, 0.0f, 0.0f); }
    static RectangleF FromPoints(Vector2 a, Vector2 b) { return RectangleF(a, b); }

    // Stores the values as given; a negative size is not turned round as it is by the two-point
    // constructor.
    void Set(float x, float y, float width, float height);

    float Top() const { return Y; }
    // Y grows downward, so the bottom edge has the larger value when Height is positive.
    float Bottom() const { return Y + Height; }
    float Left() const { return X; }
    float Right() const { return X + Width; }
    Vector2 TopLeft() const { return {X, Y}; }
    Vector2 TopRight() const { return {X + Width, Y}; }
    Vector2 BottomLeft() const { return {X, Y + Height}; }
    Vector2 BottomRight() const { return {X + Width, Y + Height}; }
    Vector2 BottomCenter() const;
    Vector2 Center() const;
    float Area() const { return Width * Height; }

    std::vector<Vector2> GetCorners() const;
    Rectangle ToRectangle() const;
    bool Intersects(const Rectangle& r) const;
    std::string ToString() const;

    void DrawFilled(SpriteBatch& batch, Color color) const;
    void DrawOutline(SpriteBatch& batch, bool highlighted) const;

    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
};

}  // namespace Quenby::Utilities
