#pragma once
// Ready-made strips of sprites along five ground shapes (flat, rising, falling and two curves): eight points
// 80 units apart, each placed sprite turned to follow the slope and mirrored at random, at depth 0.999 of
// the scene's asset layer.
#include <memory>
#include <vector>

#include "framework/math/Vector2.h"

namespace Quenby::AssetSystem {
class AssetLayer;
}
namespace Quenby::Content {
class ContentCache;
}
namespace Quenby::LayerSystem {
class LayerManager;
}
namespace Quenby::TerrainSystem {
class TerrainLayer;
}

namespace ZellCore::Terrain {

// What a decorator of a scene works on.
class AssetPlacerBase {
public:
    AssetPlacerBase(Quenby::LayerSystem::LayerManager* layerManager, Quenby::AssetSystem::AssetLayer* assetLayer,
                    Quenby::TerrainSystem::TerrainLayer* extra)
        : LayerManager(layerManager), AssetLayer(assetLayer), Extra(extra) {}
    virtual ~AssetPlacerBase() = default;

    Quenby::LayerSystem::LayerManager* LayerManager;
    Quenby::AssetSystem::AssetLayer* AssetLayer;
    Quenby::TerrainSystem::TerrainLayer* Extra;
};

struct SnowElement {
    SnowElement(float x, float y, float angle) : Position(x, y), Angle(angle) {}
    Corbel::Framework::Vector2 Position;
    float Angle;
};

class TerrainTemplateSet : public AssetPlacerBase {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using ContentCache = Quenby::Content::ContentCache;
    using Template = std::vector<SnowElement>;

    static constexpr float Depth = 0.999f;

    TerrainTemplateSet(Quenby::LayerSystem::LayerManager* layerManager, Quenby::AssetSystem::AssetLayer* assetLayer,
                       Quenby::TerrainSystem::TerrainLayer* extra);

    void PlaceTemplate1(Vector2 position, ContentCache& content) { PlaceTemplate(Template1, position, content); }
    void PlaceTemplate2(Vector2 position, ContentCache& content) { PlaceTemplate(Template2, position, content); }
    void PlaceTemplate3(Vector2 position, ContentCache& content) { PlaceTemplate(Template3, position, content); }
    void PlaceTemplate4(Vector2 position, ContentCache& content) { PlaceTemplate(Template4, position, content); }
    void PlaceTemplate5(Vector2 position, ContentCache& content) { PlaceTemplate(Template5, position, content); }
    // One sprite per point, added at depth 0.999; the texture's load error goes on to the caller.
    void PlaceTemplate(const Template& points, Vector2 position, ContentCache& content);

    Template Template1, Template2, Template3, Template4, Template5;
};

}  // namespace ZellCore::Terrain
