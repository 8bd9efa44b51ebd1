/*
 * Keeps colour keys in one vector and turns a position into a colour by blending the two keys
 * around it. The first and last elements are taken as the ends of the range, and nothing here
 * sorts.
 */
#pragma once

#include <vector>

#include "engine/Utilities/Data/Pair.h"
#include "framework/math/Color.h"

namespace Quenby::Display {

// Colour keys by position, interpolated between neighbours. Keys are added in ascending position.
class ColorGradient {
public:
    using Color = Corbel::Framework::Color;
    using Key = Utilities::Data::Pair<float, Color>;

    void AddKey(float position, Color color) { keys.emplace_back(position, color); }
    int Count() const { return static_cast<int>(keys.size()); }
    void Clear() { keys.clear(); }
    // An empty gradient reports 0, as does one whose first key sits at 0; Count tells them apart.
    float FirstPosition() const { return keys.empty() ? 0.0f : keys.front().First; }
    float LastPosition() const { return keys.empty() ? 0.0f : keys.back().First; }
    const std::vector<Key>& GetKeys() const { return keys; }

    Color Sample(float position) const;

private:
    std::vector<Key> keys;
};

}  // namespace Quenby::Display
