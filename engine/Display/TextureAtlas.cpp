/*
 * Loads an atlas texture and fills a map from region name to rectangle out of the matching XML
 * file. Load must come before GetRegion, which looks names up exactly as stored.
 */
#include "engine/Display/TextureAtlas.h"

#include <algorithm>

#include <pugixml.hpp>

#include "engine/Content/ContentCache.h"
#include "engine/Utilities/Parser.h"
#include "framework/core/Exceptions.h"

namespace Quenby::Display {

void TextureAtlas::Load(Content::ContentCache& cache, const std::string& name) {
    texture = cache.Load<Texture2D>(name + TextureSuffix);
    const std::string path = std::string(Content::ContentCache::RootName) + "/" + name + RegionFileSuffix;
    pugi::xml_document document;
    if (!document.load_file(path.c_str())) {
        throw Corbel::Framework::Content::ContentLoadException("cannot read the atlas regions " + path);
    }
    // The XPath matches section elements at any depth, so nesting in the file does not matter.
    for (const pugi::xpath_node& found : document.select_nodes("//section")) {
        const pugi::xml_node element = found.node();
        std::string regionName = element.attribute("name").value();
        // Names are stored with forward slashes: "hud\coin" is found as "hud/coin", and GetRegion
        // does not convert its argument.
        std::replace(regionName.begin(), regionName.end(), '\\', '/');
        const Rectangle area(Utilities::Parser::ParseInt(element.attribute("x").value()),
                             Utilities::Parser::ParseInt(element.attribute("y").value()),
                             Utilities::Parser::ParseInt(element.attribute("width").value()),
                             Utilities::Parser::ParseInt(element.attribute("height").value()));
        // Regions is not cleared first, so a second Load adds to it, and a name already there
        // throws. Entries added before the throw remain.
        if (!Regions.emplace(regionName, area).second) {
            throw Corbel::Framework::DuplicateKeyException();
        }
    }
}

Corbel::Framework::Rectangle TextureAtlas::GetRegion(const std::string& regionName) const {
    auto found = Regions.find(regionName);
    if (found == Regions.end()) {
        throw Corbel::Framework::KeyNotFoundException("The given key '" + regionName + "' was not present.");
    }
    return found->second;
}

}  // namespace Quenby::Display
