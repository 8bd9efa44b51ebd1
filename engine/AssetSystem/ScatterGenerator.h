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

    // Where a strip of this length at this depth ends.
    static float StripEnd(float length, float depth);

private:
    AssetLayerSink assetLayer;
    DepthRegistrar layerManager;
    std::string descriptionFile;
};

}  // namespace Quenby::AssetSystem
