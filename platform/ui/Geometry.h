#pragma once
// Geometry of the view tree: points, sizes and rectangles in points as 32-bit floats, and the affine
// transform of a view (a b c d tx ty, applied to a point as x' = a x + c y + tx, y' = b x + d y + ty).
#include <string>

namespace Platform::UI {

struct Point {
    float X = 0, Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    float Width = 0, Height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    float X = 0, Y = 0, Width = 0, Height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;

    Point Origin() const { return {X, Y}; }
    Size GetSize() const { return {Width, Height}; }
    float MinX() const { return Width < 0 ? X + Width : X; }
    float MinY() const { return Height < 0 ? Y + Height : Y; }
    float MaxX() const { return Width < 0 ? X : X + Width; }
    float MaxY() const { return Height < 0 ? Y : Y + Height; }
    float MidX() const { return X + Width / 2; }
    float MidY() const { return Y + Height / 2; }
    bool IsEmpty() const { return Width == 0 || Height == 0 || IsNull(); }
    // The null rectangle: the result of intersecting rectangles that do not meet.
    bool IsNull() const;
    static Rect Null();
    // Containment as the platform tests it: minimum edges in, maximum edges out.
    bool Contains(Point p) const;
    bool Intersects(const Rect& other) const;
    Rect Intersection(const Rect& other) const;
    Rect Union(const Rect& other) const;
    // Grown by dx and dy on each side (negative values shrink).
    Rect Inset(float dx, float dy) const { return {X + dx, Y + dy, Width - 2 * dx, Height - 2 * dy}; }
    Rect Offset(float dx, float dy) const { return {X + dx, Y + dy, Width, Height}; }
};

struct AffineTransform {
    float A = 1, B = 0, C = 0, D = 1, Tx = 0, Ty = 0;
    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;

    static AffineTransform Identity() { return {}; }
    static AffineTransform MakeScale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform MakeTranslation(float tx, float ty) { return {1, 0, 0, 1, tx, ty}; }
    // Rotation by the angle in radians (positive turns x towards y: clockwise on screen).
    static AffineTransform MakeRotation(float angle);

    bool IsIdentity() const { return *this == AffineTransform{}; }
    // This transform followed by t.
    AffineTransform Concat(const AffineTransform& t) const;
    // The transform t applied first, then this one (CGAffineTransformScale and friends).
    AffineTransform Scale(float sx, float sy) const { return MakeScale(sx, sy).Concat(*this); }
    AffineTransform Translate(float tx, float ty) const { return MakeTranslation(tx, ty).Concat(*this); }
    AffineTransform Rotate(float angle) const { return MakeRotation(angle).Concat(*this); }
    // The inverse; a singular transform is returned unchanged.
    AffineTransform Invert() const;
    Point Apply(Point p) const { return {A * p.X + C * p.Y + Tx, B * p.X + D * p.Y + Ty}; }
    // The bounding box of the transformed rectangle.
    Rect Apply(const Rect& r) const;
};

// "{{x, y}, {w, h}}", numbers printed as the shortest text that reads back the same float.
std::string StringFromRect(const Rect& r);
// Reads the form above back; anything else gives the zero rectangle.
Rect RectFromString(const std::string& text);
std::string StringFromPoint(Point p);

}  // namespace Platform::UI
