/*
 * Holds one key's data, with value equality, an ordering by position and a hash. Curve blends the
 * values and tangents of neighbouring keys, and CurveKeyCollection sorts by position and searches
 * by equality. Ordering and equality are separate relations: two keys at one position compare as 0
 * yet may be unequal.
 */
#pragma once
// A key of a Curve: position, value, the tangents either side and how the segment after it is evaluated.
#include <any>
#include <bit>
#include <cstdint>
#include <memory>

namespace Corbel::Framework {

enum class CurveLoopType { Constant = 0, Cycle = 1, CycleOffset = 2, Oscillate = 3, Linear = 4 };

enum class CurveContinuity { Smooth = 0, Step = 1 };

enum class CurveTangent { Flat = 0, Linear = 1, Smooth = 2 };

class CurveKey {
public:
    CurveKey(float position, float value) : CurveKey(position, value, 0.0f, 0.0f) {}
    CurveKey(float position, float value, float tangentIn, float tangentOut,
             CurveContinuity continuity = CurveContinuity::Smooth)
        : Continuity(continuity), TangentIn(tangentIn), TangentOut(tangentOut), Value(value), position_(position) {}

    // Governs the segment that starts at this key, not the one that ends here.
    CurveContinuity Continuity;
    // Used for the segment ending at this key, and as the slope before the first key under a
    // Linear PreLoop.
    float TangentIn;
    // Used for the segment starting at this key, and as the slope after the last key under a
    // Linear PostLoop.
    float TangentOut;
    float Value;

    // CurveKeyCollection sorts on insertion only, so a position changed later would break its
    // order; there is no setter.
    float Position() const { return position_; }

    std::shared_ptr<CurveKey> Clone() const { return std::make_shared<CurveKey>(*this); }

    // By position; NaN orders before every number and equals itself.
    int CompareTo(const CurveKey& other) const {
        float a = position_, b = other.position_;
        if (a < b) return -1;
        if (a > b) return 1;
        if (a == b) return 0;
        // Reached only when at least one side is NaN, since every comparison above is then false.
        if (a != a) return b != b ? 0 : -1;
        return 1;
    }

    // Compares floats with ==, so +0 equals -0 and a key holding a NaN does not equal itself.
    bool Equals(const CurveKey& o) const {
        return position_ == o.position_ && Value == o.Value && TangentIn == o.TangentIn &&
               TangentOut == o.TangentOut && Continuity == o.Continuity;
    }
    bool Equals(const std::any& obj) const {
        // Accepts a shared pointer to a key or a key held by value; a null pointer, an empty any
        // or another type gives false.
        if (const auto* key = std::any_cast<std::shared_ptr<CurveKey>>(&obj)) return *key && Equals(**key);
        const auto* key = std::any_cast<CurveKey>(&obj);
        return key && Equals(*key);
    }
    // Two null keys are equal; a null key equals no key.
    static bool Equals(const CurveKey* a, const CurveKey* b) {
        if (!a || !b) return a == b;
        return a->Equals(*b);
    }
    friend bool operator==(const CurveKey& a, const CurveKey& b) { return a.Equals(b); }
    friend bool operator!=(const CurveKey& a, const CurveKey& b) { return !a.Equals(b); }

    int32_t GetHashCode() const {
        return int32_t(std::bit_cast<uint32_t>(position_) ^ std::bit_cast<uint32_t>(Value) ^
                       std::bit_cast<uint32_t>(TangentIn) ^ std::bit_cast<uint32_t>(TangentOut) ^
                       uint32_t(Continuity));
    }

private:
    float position_;
};

}  // namespace Corbel::Framework
