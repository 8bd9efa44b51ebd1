#pragma once
// What every layer of a scene offers: its records per depth, its drawing per depth and its modified flag.
#include <optional>
#include <string>
#include <vector>

namespace Corbel::Framework::Graphics {
class SpriteBatch;
}
namespace Quenby::Content {
class ContentCache;
}

namespace Quenby::LayerSystem {

using RecordList = std::vector<std::string>;

class ILayer {
public:
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using ContentCache = Quenby::Content::ContentCache;

    virtual ~ILayer() = default;

    // The layer's file name inside a level folder.
    virtual std::string GetName() = 0;
    virtual bool IsModified() = 0;
    virtual void SetModified(bool modified) = 0;
    virtual void EmptyHook() = 0;
    // The records of one depth element, trimmed; a record the layer cannot read is skipped and logged.
    virtual void Load(ContentCache* content, const RecordList& records, float depth) = 0;
    // The records of one depth, or nothing when the layer keeps nothing there.
    virtual std::optional<RecordList> Save(float depth) = 0;
    virtual void RegisterDepths(ContentCache* content) = 0;
    virtual void ClearAll() = 0;
    virtual void DrawDepth(SpriteBatch& batch, float depth) = 0;
    virtual void DrawDepthOverlay(SpriteBatch& batch, float depth) = 0;

    // A level without this layer's file, or with a file that holds no record, fails to load.
    virtual bool RequiresLevelFile() const { return false; }
};

}  // namespace Quenby::LayerSystem
