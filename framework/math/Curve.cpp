/*
 * Keeps keys sorted by position and evaluates the curve through them. Evaluate decides whether the
 * position lies before, within or after the keys. Outside them, Constant and Linear answer at
 * once, while the cyclic rules fold the position back into range and hand it to GetCurvePosition,
 * which scans for the segment and blends its two keys. Both the folding and the scan rely on
 * ascending positions, which Add establishes and the other mutators preserve.
 */
#include "framework/math/Curve.h"

#include <algorithm>
#include <cmath>

#include "framework/core/Exceptions.h"

namespace Corbel::Framework {

void CurveKeyCollection::Add(KeyPtr key) {
    if (!key) throw ArgumentNullException("key");
    // Stops at the first key strictly greater, so adding position 1 to 0, 1, 1, 2 inserts at index
    // 3.
    auto at = keys_.begin();
    while (at != keys_.end() && !((*at)->Position() > key->Position())) ++at;
    keys_.insert(at, std::move(key));
}

const CurveKeyCollection::KeyPtr& CurveKeyCollection::operator[](int index) const {
    if (index < 0 || index >= Count()) throw ArgumentOutOfRangeException("index");
    return keys_[size_t(index)];
}

void CurveKeyCollection::SetItem(int index, KeyPtr key) {
    if (!key) throw ArgumentNullException("value");
    // A negative index passes this test and is rejected by operator[] with
    // ArgumentOutOfRangeException instead.
    if (index >= Count()) throw IndexOutOfRangeException();
    if ((*this)[index]->Position() == key->Position()) {
        keys_[size_t(index)] = std::move(key);
        return;
    }
    // The new key may land at another index, since Add picks the place by position.
    RemoveAt(index);
    Add(std::move(key));
}

// Finds the first equal key, which may be a different object. A null argument gives -1, because
// Add and SetItem refuse null keys.
int CurveKeyCollection::IndexOf(const KeyPtr& key) const {
    for (size_t i = 0; i < keys_.size(); ++i)
        if (CurveKey::Equals(keys_[i].get(), key.get())) return int(i);
    return -1;
}

bool CurveKeyCollection::Remove(const KeyPtr& key) {
    int index = IndexOf(key);
    if (index < 0) return false;
    keys_.erase(keys_.begin() + index);
    return true;
}

void CurveKeyCollection::RemoveAt(int index) {
    if (index < 0 || index >= Count()) throw ArgumentOutOfRangeException("index");
    keys_.erase(keys_.begin() + index);
}

void CurveKeyCollection::CopyTo(std::vector<KeyPtr>& array, int arrayIndex) const {
    if (arrayIndex < 0) throw ArgumentOutOfRangeException("arrayIndex");
    // The first test keeps the unsigned subtraction from wrapping when arrayIndex lies beyond the
    // array. The array is not grown: 5 slots from index 3 leave 2, too few for 3 keys.
    if (array.size() < size_t(arrayIndex) || array.size() - size_t(arrayIndex) < keys_.size())
        throw ArgumentException("Destination array is not long enough to copy all the items in the collection.",
                                "array");
    std::copy(keys_.begin(), keys_.end(), array.begin() + arrayIndex);
}

CurveKeyCollection CurveKeyCollection::Clone() const {
    CurveKeyCollection copy;
    for (const KeyPtr& key : keys_) copy.Add(key);
    return copy;
}

// The curves get separate lists of the same key objects: adding a key to one leaves the other
// alone, but changing a key's Value shows in both.
std::unique_ptr<Curve> Curve::Clone() const {
    auto copy = std::make_unique<Curve>();
    copy->Keys = Keys.Clone();
    copy->PreLoop = PreLoop;
    copy->PostLoop = PostLoop;
    return copy;
}

float Curve::Evaluate(float position) const {
    const CurveKey& first = *Keys[0];
    const CurveKey& last = *Keys[Keys.Count() - 1];
    const bool before = position < first.Position();
    if (before) {
        if (PreLoop == CurveLoopType::Constant) return first.Value;
        if (PreLoop == CurveLoopType::Linear)
            return float(double(first.Value) - double(first.TangentIn) * (double(first.Position()) - position));
    } else if (position > last.Position()) {
        if (PostLoop == CurveLoopType::Constant) return last.Value;
        if (PostLoop == CurveLoopType::Linear)
            return float(double(last.Value) + double(last.TangentOut) * (double(position) - last.Position()));
    } else {
        return GetCurvePosition(position);
    }

    // A curve of no length has no cycle to repeat: it holds its end value, as Constant does.
    const float span = last.Position() - first.Position();
    if (span == 0.0f || !std::isfinite(span)) return before ? first.Value : last.Value;

    const double cycle = GetNumberOfCycle(position, span);
    switch (before ? PreLoop : PostLoop) {
    case CurveLoopType::CycleOffset:
        // Each cycle adds the net rise of the curve: with keys at 0 and 10, position 25 is in
        // cycle 2 and reads the curve at 5, plus twice the last value minus the first.
        return float(double(GetCurvePosition(float(position - cycle * span))) +
                     cycle * (double(last.Value) - first.Value));
    case CurveLoopType::Oscillate:
        // Odd cycles run backwards: with keys at 0 and 10, position 12 reads 8 and position -3
        // reads 3.
        if (std::fmod(cycle, 2.0) == 0.0)
            position = float(position - cycle * span);
        else
            position = float(double(last.Position()) - position + first.Position() + cycle * span);
        break;
    default:  // Cycle
        position = float(position - cycle * span);
        break;
    }
    return GetCurvePosition(position);
}

// Whole cycles from the first key, rounded towards minus infinity except that an exact negative
// count goes one further (-1 gives -2). Kept as a double so that no float reaches an integer cast.
double Curve::GetNumberOfCycle(float position, float span) const {
    // With keys at 0 and 10, position -5 gives -0.5, then -1.5, truncated to -1, which Evaluate
    // folds to 5.
    float n = float((double(position) - Keys[0]->Position()) / span);
    if (n < 0.0f) n -= 1.0f;
    return std::trunc(double(n));
}

float Curve::GetCurvePosition(float position) const {
    const CurveKey* prev = Keys[0].get();
    for (int i = 1; i < Keys.Count(); ++i) {
        const CurveKey* next = Keys[i].get();
        if (next->Position() >= position) {
            if (prev->Continuity == CurveContinuity::Step) return position >= next->Position() ? next->Value : prev->Value;
            // Two keys at one position: the later one holds there, as a step would, instead of 0 / 0.
            if (next->Position() == prev->Position()) return next->Value;
            // Runs from 0 at prev to 1 at next. The tangents are not scaled by the distance
            // between the keys, so they act per whole segment.
            const float t = float((double(position) - prev->Position()) / (double(next->Position()) - prev->Position()));
            const float t2 = t * t;
            const float t3 = t2 * t;
            const double s = t, s2 = t2, s3 = t3;
            // Cubic Hermite weights: values 0 and 4 with zero tangents give 2 at t = 0.5.
            return float(prev->Value * (2.0 * s3 - 3.0 * s2 + 1.0) + prev->TangentOut * (s3 - 2.0 * s2 + s) +
                         next->Value * (3.0 * s2 - 2.0 * s3) + next->TangentIn * (s3 - s2));
        }
        prev = next;
    }
    return 0.0f;
}

void Curve::ComputeTangent(int, CurveTangent) { throw NotImplementedException(); }
void Curve::ComputeTangent(int, CurveTangent, CurveTangent) { throw NotImplementedException(); }
void Curve::ComputeTangents(CurveTangent) { throw NotImplementedException(); }
void Curve::ComputeTangents(CurveTangent, CurveTangent) { throw NotImplementedException(); }

}  // namespace Corbel::Framework
