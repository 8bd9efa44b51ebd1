#pragma once
// The surface material of one convex terrain polygon.
#include <cstdint>
#include <optional>

#include "framework/math/Color.h"

namespace Quenby::TerrainSystem {

enum class TerrainType : int32_t { Normal = 0, Ice = 1, Hazard = 2, Slide = 3, Boost = 4 };

struct TerrainMaterial {
    float Friction;
    float Restitution;
    // The body tag's code for this ground, or none when the tag stays as it is.
    std::optional<int32_t> TagCode;
    Corbel::Framework::Color EditorColor;
};

// The material of types 0 to 4; none for any other value.
std::optional<TerrainMaterial> MaterialOf(int32_t type);
// The editor colour of a type; White for values without a material.
Corbel::Framework::Color EditorColorOf(int32_t type);

}  // namespace Quenby::TerrainSystem
