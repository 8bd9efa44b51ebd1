#pragma once
// A key-framed function of one float: cubic Hermite segments between keys ordered by position,
// and loop rules before the first key and after the last.
#include <cstddef>
#include <memory>
#include <vector>

#include "framework/math/CurveKey.h"

namespace Corbel::Framework {

// Keys in ascending position order; keys are shared, not copied, by Clone.
class CurveKeyCollection {
public:
    using KeyPtr = std::shared_ptr<CurveKey>;

    // Inserted after any keys at the same position.
    void Add(KeyPtr key);
    const KeyPtr& operator[](int index) const;
    const KeyPtr& GetItem(int index) const { return (*this)[index]; }
    // Replaces in place when the position is the same; otherwise removes the old key and adds the new one.
    void SetItem(int index, KeyPtr key);

    int Count() const { return int(keys_.size()); }
    bool IsReadOnly() const { return false; }
    void Clear() { keys_.clear(); }
    // Membership, search and removal compare keys by value, as CurveKey equality does.
    bool Contains(const KeyPtr& key) const { return IndexOf(key) >= 0; }
    int IndexOf(const KeyPtr& key) const;
    bool Remove(const KeyPtr& key);
    void RemoveAt(int index);
    void CopyTo(std::vector<KeyPtr>& array, int arrayIndex) const;
    CurveKeyCollection Clone() const;

    std::vector<KeyPtr>::const_iterator begin() const { return keys_.begin(); }
    std::vector<KeyPtr>::const_iterator end() const { return keys_.end(); }

private:
    std::vector<KeyPtr> keys_;
};

class Curve {
public:
    Curve() = default;

    CurveKeyCollection Keys;
    CurveLoopType PreLoop = CurveLoopType::Constant;
    CurveLoopType PostLoop = CurveLoopType::Constant;

    bool IsConstant() const { return Keys.Count() <= 1; }
    std::unique_ptr<Curve> Clone() const;

    // An empty curve throws ArgumentOutOfRangeException.
    float Evaluate(float position) const;

    // Not implemented.
    void ComputeTangent(int keyIndex, CurveTangent tangentType);
    void ComputeTangent(int keyIndex, CurveTangent tangentInType, CurveTangent tangentOutType);
    void ComputeTangents(CurveTangent tangentType);
    void ComputeTangents(CurveTangent tangentInType, CurveTangent tangentOutType);

private:
    float GetCurvePosition(float position) const;
    double GetNumberOfCycle(float position, float span) const;
};

}  // namespace Corbel::Framework
