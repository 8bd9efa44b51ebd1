/*
 * Implements rectangle and affine transform arithmetic and the text form of points and rectangles.
 * The null rectangle is marked by infinite coordinates, and the set operations and Apply test for
 * it first so that the infinities do not enter their sums. Rotation and inversion compute in
 * double and round to float at the end.
 */
#include "platform/ui/Geometry.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

namespace Platform::UI {

namespace {
constexpr float Infinity = std::numeric_limits<float>::infinity();

std::string Number(float v) {
    char buffer[32];
    // to_chars writes no terminating zero, so the string is built from the returned end pointer.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}
}  // namespace

Rect Rect::Null() { return {Infinity, Infinity, 0, 0}; }
bool Rect::IsNull() const { return std::isinf(X) || std::isinf(Y); }

bool Rect::Contains(Point p) const {
    if (IsNull() || IsEmpty()) return false;
    return p.X >= MinX() && p.X < MaxX() && p.Y >= MinY() && p.Y < MaxY();
}

bool Rect::Intersects(const Rect& o) const { return !Intersection(o).IsNull(); }

Rect Rect::Intersection(const Rect& o) const {
    if (IsNull() || o.IsNull()) return Null();
    float x0 = std::max(MinX(), o.MinX()), y0 = std::max(MinY(), o.MinY());
    float x1 = std::min(MaxX(), o.MaxX()), y1 = std::min(MaxY(), o.MaxY());
    // Only a real gap gives the null rectangle. {0, 0, 10, 10} and {10, 0, 5, 5} share an edge and
    // give {10, 0, 0, 5}, so Intersects is true for them.
    if (x1 < x0 || y1 < y0) return Null();
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::Union(const Rect& o) const {
    // Null is the neutral element, so a union over many rectangles can start from it; a zero
    // rectangle would pull the origin into the result.
    if (IsNull()) return o;
    if (o.IsNull()) return *this;
    float x0 = std::min(MinX(), o.MinX()), y0 = std::min(MinY(), o.MinY());
    float x1 = std::max(MaxX(), o.MaxX()), y1 = std::max(MaxY(), o.MaxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

AffineTransform AffineTransform::MakeRotation(float angle) {
    const double c = std::cos(double(angle)), s = std::sin(double(angle));
    return {float(c), float(s), float(-s), float(c), 0, 0};
}

// Order matters: scaling by 2 and then moving by 10 takes x = 3 to 16, while moving first gives
// 26.
AffineTransform AffineTransform::Concat(const AffineTransform& t) const {
    return {A * t.A + B * t.C,        A * t.B + B * t.D,        C * t.A + D * t.C,
            C * t.B + D * t.D,        Tx * t.A + Ty * t.C + t.Tx, Tx * t.B + Ty * t.D + t.Ty};
}

AffineTransform AffineTransform::Invert() const {
    const double det = double(A) * D - double(B) * C;
    // The result does not show that inversion failed, so a caller that must know has to check the
    // determinant itself.
    if (det == 0) return *this;
    const double ia = D / det, ib = -B / det, ic = -C / det, id = A / det;
    return {float(ia), float(ib), float(ic), float(id), float(-(Tx * ia + Ty * ic)), float(-(Tx * ib + Ty * id))};
}

Rect AffineTransform::Apply(const Rect& r) const {
    if (r.IsNull()) return r;
    // All four corners are needed because a rotation can make any of them the extreme one. A
    // quarter turn takes {0, 0, 10, 20} to about {-20, 0, 20, 10}.
    Point p[4] = {Apply(Point{r.MinX(), r.MinY()}), Apply(Point{r.MaxX(), r.MinY()}),
                  Apply(Point{r.MinX(), r.MaxY()}), Apply(Point{r.MaxX(), r.MaxY()})};
    float x0 = p[0].X, x1 = p[0].X, y0 = p[0].Y, y1 = p[0].Y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.X), x1 = std::max(x1, q.X);
        y0 = std::min(y0, q.Y), y1 = std::max(y1, q.Y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::string StringFromRect(const Rect& r) {
    return "{{" + Number(r.X) + ", " + Number(r.Y) + "}, {" + Number(r.Width) + ", " + Number(r.Height) + "}}";
}

std::string StringFromPoint(Point p) { return "{" + Number(p.X) + ", " + Number(p.Y) + "}"; }

Rect RectFromString(const std::string& text) {
    Rect r;
    float v[4];
    int n = 0;
    const char* s = text.c_str();
    const char* end = s + text.size();
    while (s < end && n < 4) {
        if ((*s >= '0' && *s <= '9') || *s == '-' || *s == '+' || *s == '.') {
            char* stop = nullptr;
            float f = std::strtof(s, &stop);
            // A sign or point with no digits after it ends the parse with the zero rectangle.
            if (stop == s) return {};
            v[n++] = f;
            s = stop;
        } else {
            ++s;
        }
    }
    if (n != 4) return {};
    r = {v[0], v[1], v[2], v[3]};
    return r;
}

}  // namespace Platform::UI
