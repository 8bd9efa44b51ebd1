/*
 * Gives friction, restitution, tag code and editor colour for a terrain type number, with the
 * colour lookup going through the same table.
 */
#include "scene/TerrainSystem/TerrainType.h"

#include <array>

namespace Quenby::TerrainSystem {

using Corbel::Framework::Color;

std::optional<TerrainMaterial> MaterialOf(int32_t type) {
    // A row's position is its type number, so the rows must keep the order of the TerrainType
    // values.
    static const std::array<TerrainMaterial, 5> table{{
        {1.0f, 0.1f, std::nullopt, Color(255, 255, 255)},
        {0.05f, 0.2f, std::nullopt, Color(0, 0, 0)},
        {1.0f, 0.1f, -1, Color(255, 0, 0)},
        {0.0f, 0.1f, -2, Color(0, 128, 0)},
        {1.0f, 0.1f, -3, Color(0, 0, 255)},
    }};
    if (type < 0 || type >= static_cast<int32_t>(table.size())) return std::nullopt;
    return table[static_cast<size_t>(type)];
}

Color EditorColorOf(int32_t type) {
    auto material = MaterialOf(type);
    return material ? material->EditorColor : Color(255, 255, 255);
}

}  // namespace Quenby::TerrainSystem
