#pragma once
// Axis-aligned box in three dimensions. Nothing keeps Min <= Max.
#include <any>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "framework/math/Vector3.h"

namespace Corbel::Framework {

enum class ContainmentType { Disjoint = 0, Contains = 1, Intersects = 2 };

struct BoundingBox {
    Vector3 Min;
    Vector3 Max;

    constexpr BoundingBox() = default;
    constexpr BoundingBox(Vector3 min, Vector3 max) : Min(min), Max(max) {}

    static constexpr BoundingBox CreateMerged(const BoundingBox& a, const BoundingBox& b) {
        return {Vector3::Min(a.Min, b.Min), Vector3::Max(a.Max, b.Max)};
    }
    static constexpr void CreateMerged(const BoundingBox& a, const BoundingBox& b, BoundingBox& result) {
        result = CreateMerged(a, b);
    }

    // Boxes that only touch intersect.
    constexpr bool Intersects(const BoundingBox& box) const {
        if (Max.X < box.Min.X || box.Max.X < Min.X) return false;
        if (Max.Y < box.Min.Y || box.Max.Y < Min.Y) return false;
        if (Max.Z < box.Min.Z || box.Max.Z < Min.Z) return false;
        return true;
    }
    constexpr void Intersects(const BoundingBox& box, bool& result) const { result = Intersects(box); }

    // A NaN bound fails the containment test.
    constexpr ContainmentType Contains(const BoundingBox& box) const {
        if (!Intersects(box)) return ContainmentType::Disjoint;
        bool inside = box.Min.X >= Min.X && box.Max.X <= Max.X && box.Min.Y >= Min.Y && box.Max.Y <= Max.Y &&
                      box.Min.Z >= Min.Z && box.Max.Z <= Max.Z;
        return inside ? ContainmentType::Contains : ContainmentType::Intersects;
    }
    constexpr void Contains(const BoundingBox& box, ContainmentType& result) const { result = Contains(box); }

    // The boundary is inside.
    constexpr ContainmentType Contains(Vector3 point) const {
        if (point.X < Min.X || point.X > Max.X || point.Y < Min.Y || point.Y > Max.Y || point.Z < Min.Z ||
            point.Z > Max.Z)
            return ContainmentType::Disjoint;
        return ContainmentType::Contains;
    }
    constexpr void Contains(const Vector3& point, ContainmentType& result) const { result = Contains(point); }

    // The four corners at Max.Z, then the four at Min.Z, each group in the same X, Y order.
    constexpr std::array<Vector3, 8> GetCorners() const {
        return {Vector3(Min.X, Max.Y, Max.Z), Vector3(Max.X, Max.Y, Max.Z), Vector3(Max.X, Min.Y, Max.Z),
                Vector3(Min.X, Min.Y, Max.Z), Vector3(Min.X, Max.Y, Min.Z), Vector3(Max.X, Max.Y, Min.Z),
                Vector3(Max.X, Min.Y, Min.Z), Vector3(Min.X, Min.Y, Min.Z)};
    }
    // Fills the first 8 elements; a null span throws ArgumentNullException, a shorter one
    // ArgumentOutOfRangeException.
    void GetCorners(std::span<Vector3> corners) const;

    constexpr bool Equals(const BoundingBox& o) const { return Min == o.Min && Max == o.Max; }
    bool Equals(const std::any& obj) const {
        const BoundingBox* b = std::any_cast<BoundingBox>(&obj);
        return b && Equals(*b);
    }
    int32_t GetHashCode() const { return int32_t(uint32_t(Min.GetHashCode()) + uint32_t(Max.GetHashCode())); }
    // "{Min:{X:0 Y:0 Z:0} Max:{X:1 Y:1 Z:1}}"
    std::string ToString() const;

    friend constexpr bool operator==(const BoundingBox& a, const BoundingBox& b) { return a.Equals(b); }
    friend constexpr bool operator!=(const BoundingBox& a, const BoundingBox& b) { return !a.Equals(b); }
};

}  // namespace Corbel::Framework
