#pragma once

#include <map>
#include <memory>
#include <string>

#include "framework/graphics/Texture2D.h"
#include "framework/math/Rectangle.h"

namespace Quenby::Content {
class ContentCache;
}

namespace Quenby::Display {

// One texture and the named rectangles inside it.
class TextureAtlas {
public:
    using Rectangle = Corbel::Framework::Rectangle;
    using Texture2D = Corbel::Framework::Graphics::Texture2D;

    // The texture is the atlas name plus TextureSuffix; its regions are in the content folder's
    // file named after the atlas plus RegionFileSuffix.
    static constexpr const char* TextureSuffix = "_page";
    static constexpr const char* RegionFileSuffix = "_uv.xml";

    TextureAtlas() = default;

    void Load(Content::ContentCache& cache, const std::string& name);
    Rectangle GetRegion(const std::string& regionName) const;

    std::map<std::string, Rectangle> Regions;

    const std::shared_ptr<Texture2D>& GetTexture() const { return texture; }
    void SetTexture(std::shared_ptr<Texture2D> value) { texture = std::move(value); }

private:
    std::shared_ptr<Texture2D> texture;
};

}  // namespace Quenby::Display
