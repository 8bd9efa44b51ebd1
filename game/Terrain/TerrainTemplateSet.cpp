/*
 * Turns a constant table of offsets and angles into five point lists, built once in the
 * constructor, and stamps a chosen list into the scene as sprites. The points are relative to the
 * strip's start, so one list serves every position. The constructor also registers the sprites'
 * depth with the layer manager, ahead of any placement.
 */
#include "game/Terrain/TerrainTemplateSet.h"

#include "content/ContentNames.h"
#include "engine/Utilities/RandomHelper.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/LayerSystem/LayerManager.h"

namespace ZellCore::Terrain {

namespace {

// The y offset and angle of each of the eight points, x = 0, 80, ..., 560.
struct Shape {
    float Y[8];
    float Angle[8];
};

// Negative Y is up: the second row climbs 140 units over its 560 units of length.
constexpr Shape Shapes[5] = {
    {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
    {{0, -7, -20, -40, -60, -85, -110, -140}, {-0.05f, -0.06f, -0.2f, -0.25f, -0.25f, -0.3f, -0.35f, -0.41f}},
    {{10, 40, 70, 95, 115, 135, 150, 160}, {0.35f, 0.37f, 0.35f, 0.25f, 0.24f, 0.2f, 0.1f, 0.05f}},
    {{140, 100, 70, 50, 30, 15, 5, 0}, {-0.42f, -0.39f, -0.35f, -0.25f, -0.24f, -0.2f, -0.1f, -0.05f}},
    {{0, 0, 10, 20, 35, 60, 90, 130}, {0, 0.05f, 0.1f, 0.2f, 0.24f, 0.33f, 0.35f, 0.4f}},
};

TerrainTemplateSet::Template Build(const Shape& shape) {
    TerrainTemplateSet::Template points;
    for (int i = 0; i < 8; ++i) points.emplace_back(80.0f * static_cast<float>(i), shape.Y[i], shape.Angle[i]);
    return points;
}

}  // namespace

TerrainTemplateSet::TerrainTemplateSet(Quenby::LayerSystem::LayerManager* layerManager,
                                       Quenby::AssetSystem::AssetLayer* assetLayer, Quenby::TerrainSystem::TerrainLayer* extra)
    : AssetPlacerBase(layerManager, assetLayer, extra) {
    if (LayerManager) LayerManager->AddDepth(Depth);
    Template1 = Build(Shapes[0]);
    Template2 = Build(Shapes[1]);
    Template3 = Build(Shapes[2]);
    Template4 = Build(Shapes[3]);
    Template5 = Build(Shapes[4]);
}

void TerrainTemplateSet::PlaceTemplate(const Template& points, Vector2 position, ContentCache& content) {
    for (const SnowElement& point : points) {
        // The last point of Template2, placed at (1000, 500), lands at (1560, 360).
        const Vector2 p = position + point.Position;
        auto sprite = std::make_shared<Quenby::AssetSystem::Asset>(p.X, p.Y, 1.0f, point.Angle, 0);
        sprite->Effects = Quenby::Utilities::RandomHelper::NextBool() ? 1 : 0;
        // Loading comes before adding, so a failed load leaves this sprite out, while those
        // already added stay.
        sprite->LoadTexture(content, ContentNames::TemplateSprite);
        AssetLayer->AddAsset(Depth, sprite);
    }
}

}  // namespace ZellCore::Terrain
