/*
 * Represents an integer rectangle and tests it against points and other rectangles. The tests work
 * on the edges that GetRight and GetBottom derive from corner and extent, so they follow each
 * change made by Offset or Inflate. Additions go through unsigned arithmetic.
 */
#pragma once
// Integer rectangle: top-left corner and extent. Every edge belongs to the rectangle.
// Sums wrap on overflow; negative extents are kept and used as they are.
#include <any>
#include <cstdint>
#include <string>

#include "framework/math/Point.h"

namespace Corbel::Framework {

struct Rectangle {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    constexpr Rectangle() = default;
    constexpr Rectangle(int32_t x, int32_t y, int32_t width, int32_t height)
        : X(x), Y(y), Width(width), Height(height) {}

    // Because edges are inclusive, even this rectangle contains the point (0, 0).
    static const Rectangle Empty;

    constexpr int32_t GetLeft() const { return X; }
    constexpr int32_t GetRight() const { return Wrap(X, Width); }
    constexpr int32_t GetTop() const { return Y; }
    constexpr int32_t GetBottom() const { return Wrap(Y, Height); }
    // Halving truncates towards zero: X 0 and Width 5 give 2.
    constexpr Point GetCenter() const { return {Wrap(X, Width / 2), Wrap(Y, Height / 2)}; }

    constexpr void Offset(Point amount) { Offset(amount.X, amount.Y); }
    constexpr void Offset(int32_t dx, int32_t dy) {
        X = Wrap(X, dx);
        Y = Wrap(Y, dy);
    }
    // Moves every edge outwards, so the extents grow by twice the amount: {10, 10, 20, 20}
    // inflated by (2, 3) becomes {8, 7, 24, 26}. Negative amounts shrink, with no stop at zero.
    constexpr void Inflate(int32_t horizontal, int32_t vertical) {
        X = int32_t(uint32_t(X) - uint32_t(horizontal));
        Y = int32_t(uint32_t(Y) - uint32_t(vertical));
        Width = int32_t(uint32_t(Width) + 2u * uint32_t(horizontal));
        Height = int32_t(uint32_t(Height) + 2u * uint32_t(vertical));
    }

    constexpr bool Contains(int32_t x, int32_t y) const {
        // Both ends count: X 0 and Width 10 accept x from 0 to 10, eleven values.
        return X <= x && x <= GetRight() && Y <= y && y <= GetBottom();
    }
    constexpr bool Contains(Point value) const { return Contains(value.X, value.Y); }
    constexpr void Contains(const Point& value, bool& result) const { result = Contains(value.X, value.Y); }
    constexpr bool Contains(const Rectangle& r) const {
        // Shared edges are allowed, so a rectangle contains itself.
        return X <= r.X && r.GetRight() <= GetRight() && Y <= r.Y && r.GetBottom() <= GetBottom();
    }
    constexpr void Contains(const Rectangle& r, bool& result) const { result = Contains(r); }

    // Rectangles that only share an edge or a corner intersect.
    constexpr bool Intersects(const Rectangle& r) const {
        // On each axis, each rectangle must start no later than the other ends; a gap on one axis
        // is enough to separate them.
        return r.X <= GetRight() && X <= r.GetRight() && r.Y <= GetBottom() && Y <= r.GetBottom();
    }
    constexpr void Intersects(const Rectangle& r, bool& result) const { result = Intersects(r); }

    constexpr bool Equals(const Rectangle& o) const {
        return X == o.X && Y == o.Y && Width == o.Width && Height == o.Height;
    }
    bool Equals(const std::any& obj) const {
        const Rectangle* r = std::any_cast<Rectangle>(&obj);
        return r && Equals(*r);
    }
    constexpr int32_t GetHashCode() const {
        // The sum ignores order, so swapping Width and Height keeps the hash.
        return int32_t(uint32_t(X) + uint32_t(Y) + uint32_t(Width) + uint32_t(Height));
    }
    // "{X:0 Y:0 Width:10 Height:10}"
    std::string ToString() const;

    friend constexpr bool operator==(const Rectangle& a, const Rectangle& b) { return a.Equals(b); }
    friend constexpr bool operator!=(const Rectangle& a, const Rectangle& b) { return !a.Equals(b); }

private:
    // Signed overflow would be undefined, while the unsigned sum wraps: 2147483647 + 1 gives
    // -2147483648.
    static constexpr int32_t Wrap(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
};

inline constexpr Rectangle Rectangle::Empty{0, 0, 0, 0};

}  // namespace Corbel::Framework
