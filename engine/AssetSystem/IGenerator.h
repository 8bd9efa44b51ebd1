#pragma once

namespace Quenby::Content {
class ContentCache;
}

namespace Quenby::AssetSystem {

// Creates level assets on request of the level editor.
class IGenerator {
public:
    virtual ~IGenerator() = default;
    virtual void Generate(Content::ContentCache& cache) = 0;
};

}  // namespace Quenby::AssetSystem
