/*
 * A plain value type for integer positions, with equality, a hash and text output.
 */
#pragma once
// Integer point.
#include <any>
#include <cstdint>
#include <string>

namespace Corbel::Framework {

struct Point {
    int32_t X = 0;
    int32_t Y = 0;

    constexpr Point() = default;
    constexpr Point(int32_t x, int32_t y) : X(x), Y(y) {}

    static const Point Zero;

    constexpr bool Equals(const Point& other) const { return X == other.X && Y == other.Y; }
    bool Equals(const std::any& obj) const {
        // The pointer form of any_cast gives null for an empty any or another type, so those
        // compare unequal without throwing.
        const Point* p = std::any_cast<Point>(&obj);
        return p && Equals(*p);
    }
    // The unsigned sum wraps on overflow; (1, 2) and (2, 1) share the hash 3.
    constexpr int32_t GetHashCode() const { return int32_t(uint32_t(X) + uint32_t(Y)); }
    // Same form as Vector2: "{X:3 Y:-4}".
    std::string ToString() const;

    friend constexpr bool operator==(Point a, Point b) { return a.Equals(b); }
    friend constexpr bool operator!=(Point a, Point b) { return !a.Equals(b); }
};

inline constexpr Point Point::Zero{0, 0};

}  // namespace Corbel::Framework
