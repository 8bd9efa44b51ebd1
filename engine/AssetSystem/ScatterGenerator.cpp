/*
 * Reads a description file and turns each strip element into a row of sprite copies, handed one by
 * one to the asset layer callback. Generator elements place nothing themselves: they set the
 * height offset and length that the strips visited after them use. For each strip the depth is
 * registered first, then the image is loaded, and copies are laid from left to right until
 * StripEnd's limit.
 */
#include "engine/AssetSystem/ScatterGenerator.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include <pugixml.hpp>

#include "engine/Content/ContentCache.h"
#include "engine/Utilities/Parser.h"
#include "engine/Utilities/RandomHelper.h"
#include "framework/core/Exceptions.h"
#include "framework/math/MathHelper.h"

namespace Quenby::AssetSystem {

using Corbel::Framework::Vector2;
using Utilities::Parser;
using Utilities::RandomHelper;

namespace {
// A missing attribute reads as 0, so an omitted variance means no jitter and an omitted depth gets
// its strip skipped.
float FloatAttribute(const pugi::xml_node& element, const char* name) {
    const pugi::xml_attribute attribute = element.attribute(name);
    return attribute ? Parser::ParseFloat(attribute.value()) : 0.0f;
}
}  // namespace

ScatterGenerator::ScatterGenerator(AssetLayerSink layer, DepthRegistrar manager, std::string file)
    : assetLayer(std::move(layer)), layerManager(std::move(manager)), descriptionFile(std::move(file)) {}

// Needs a depth above 0, which Generate checks first. Length 10000 at depth 15 has factor 1.5 and
// ends at 1000; length 170000 at depth 0.25 would end at 680000 but is cut to the reach, 340000.
float ScatterGenerator::StripEnd(float length, float depth) {
    const float factor = Corbel::Framework::MathHelper::Clamp(static_cast<float>(depth * 0.1), 1.0f, 2.0f);
    const double end = static_cast<double>(length) / depth * factor;
    const double reach = StripReach / std::sqrt(static_cast<double>(depth));
    return static_cast<float>(std::min(end, reach));
}

void ScatterGenerator::Generate(Content::ContentCache& cache) {
    pugi::xml_document document;
    if (!document.load_file(descriptionFile.c_str())) {
        std::cerr << "ScatterGenerator: cannot read " << descriptionFile << "\n";
        return;
    }
    // These outlive each loop pass; until a generator element is visited, strips run only from
    // -1000 to 0.
    float yOffset = 0.0f;
    float length = 0.0f;
    for (const pugi::xpath_node& found : document.select_nodes("//generator | //strip")) {
        const pugi::xml_node element = found.node();
        if (std::string(element.name()) == "generator") {
            yOffset = FloatAttribute(element, "offset");
            length = FloatAttribute(element, "distance");
            continue;
        }
        const float depth = FloatAttribute(element, "depth");
        // The negated test also rejects NaN, which a plain depth <= 0 would let through.
        if (!(depth > 0.0f)) {
            std::cerr << "ScatterGenerator: strip at depth " << depth << " skipped (its length divides by it)\n";
            continue;
        }
        const float y = FloatAttribute(element, "y");
        const float yJitter = FloatAttribute(element, "yvariance");
        const float scaleJitter = FloatAttribute(element, "scalevar");
        const float spacing = FloatAttribute(element, "spacing");
        const float rotationJitter = FloatAttribute(element, "rotationvar");
        const pugi::xml_attribute scaleText = element.attribute("scale");
        const Vector2 scale = scaleText ? Parser::ParseVector2(scaleText.value()) : Vector2(1.0f, 1.0f);
        std::string imageName = element.text().get();
        std::replace(imageName.begin(), imageName.end(), '\\', '/');

        layerManager(depth);
        const auto image = cache.Load<Corbel::Framework::Graphics::Texture2D>(imageName);
        const float end = StripEnd(length, depth);
        float x = -1000.0f;
        while (x < end) {
            const float s = RandomHelper::NextFloat(-scaleJitter, scaleJitter);
            // One random factor serves both axes, so the proportions hold: scale (2, 1) with s =
            // 0.25 gives (2.5, 1.25).
            const Vector2 spriteScale = scale + scale * s;
            const float width = static_cast<float>(static_cast<double>(image->Width()) * spriteScale.X);
            const float placedY = static_cast<float>(static_cast<double>(RandomHelper::NextFloat(-yJitter, yJitter)) +
                                                     y + yOffset);
            const float rotation = RandomHelper::NextFloat(-rotationJitter, rotationJitter);
            assetLayer(ScatterPlacement{depth, Vector2(x, placedY), spriteScale, rotation, image, imageName});
            // A 200 wide copy with spacing 40 overlaps the next by 32 to 60, so x advances 140 to
            // 168.
            const float next = static_cast<float>(static_cast<double>(x) + width -
                                                  static_cast<double>(RandomHelper::NextFloat(0.8f, 1.5f)) * spacing);
            // Without a real advance the loop would never end; the copy already placed stays.
            if (!(next > x)) {
                std::cerr << "ScatterGenerator: strip of " << imageName << " stopped at x = " << x
                          << "; its copies overlap by more than their width\n";
                break;
            }
            x = next;
        }
    }
}

}  // namespace Quenby::AssetSystem
