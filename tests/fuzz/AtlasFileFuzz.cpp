// A texture atlas's region file (Content/<atlas>_uv.xml): read or refused with an error, regions looked up.
#include <filesystem>

#include "engine/Display/TextureAtlas.h"
#include "framework/core/Exceptions.h"
#include "tests/fuzz/FuzzContent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ZellFuzz::Content content({"items_page"}, "iPhone");
    static const bool here = (std::filesystem::current_path(content.root), true);
    (void)here;
    ZellFuzz::WriteFile(content.root + "/Content/items_uv.xml", data, size);
    try {
        Quenby::Display::TextureAtlas atlas;
        atlas.Load(*content.cache, "items");
        for (const auto& [name, region] : atlas.Regions) (void)atlas.GetRegion(name);
    } catch (const Corbel::Framework::Exception&) {
    }
    return 0;
}
