#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/AssetSystem/IGenerator.h"
#include "framework/graphics/Texture2D.h"
#include "framework/math/Vector2.h"

namespace Quenby::AssetSystem {

// One copy of a strip's image, to be added to the asset layer at the strip's depth.
struct ScatterPlacement {
    float Depth = 1.0f;
    Corbel::Framework::Vector2 Position{0.0f, 0.0f};
    Corbel::Framework::Vector2 Scale{1.0f, 1.0f};
    float Rotation = 0.0f;
    std::shared_ptr<Corbel::Framework::Graphics::Texture2D> Texture;
    std::string TextureName;
};

// Fills horizontal strips, each in its parallax depth, with randomly scaled, shifted and rotated
// copies of one image laid side by side with a random overlap. The strips come from a description file.
class ScatterGenerator : public IGenerator {
public:
    // Receives each copy for the asset layer being filled.
    using AssetLayerSink = std::function<void(const ScatterPlacement&)>;
    // Registers a depth with the layer manager.
    using DepthRegistrar = std::function<void(float depth)>;

    ScatterGenerator(AssetLayerSink assetLayer, DepthRegistrar layerManager, std::string descriptionFile);

    void Generate(Content::ContentCache& cache) override;

    // Where a strip of this length at this depth ends, never past the reach of that depth's views.
    static float StripEnd(float length, float depth);
    // How far right of 0 a view of a level can reach at depth 1; at other depths this over the square root
    // of the depth, as the asset layer's area of that depth.
    static constexpr float StripReach = 170000.0f;

private:
    AssetLayerSink assetLayer;
    DepthRegistrar layerManager;
    std::string descriptionFile;
};

}  // namespace Quenby::AssetSystem
