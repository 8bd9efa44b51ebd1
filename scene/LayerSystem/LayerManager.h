#pragma once
// The layers of one screen in draw order, the depths of the loaded level (farthest first) and the depths
// this device does not load.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scene/LayerSystem/ILayer.h"

namespace Quenby::Display {
class Camera;
}

namespace Quenby::LayerSystem {

class LayerManager {
public:
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using ContentCache = Quenby::Content::ContentCache;
    using DepthRange = std::pair<float, float>;

    // Whether a depth lies in a hidden range, both bounds included; NaN lies in none.
    struct HiddenDepthTest {
        float Depth;
        bool operator()(const DepthRange& range) const { return range.first <= Depth && Depth <= range.second; }
    };

    // The camera is not owned; it learns every depth the manager sorts in. It may be null.
    explicit LayerManager(Display::Camera* camera);

    // Adding the same layer twice throws ArgumentException.
    void AddLayer(std::shared_ptr<ILayer> layer);
    // A depth that is not positive and finite throws ArgumentOutOfRangeException.
    void AddDepth(float depth);
    bool HasDepth(float depth) const;
    void HideDepth(float depth);
    void HideDepthRange(float minimum, float maximum);
    bool IsDepthHidden(float depth) const;
    int32_t IndexOfDepth(float depth) const;
    void SortDepths();

    // Reads "<levelName>/<layer file>" for every layer; see LevelFile for the container. When a file
    // fails, the depths read so far stay sorted and the camera knows them.
    void LoadLevel(ContentCache* content, const std::string& levelName);
    // The layer file the last LoadLevel failed on (it could not be read, was no level file or held no records);
    // empty when the level loaded, or failed on no file of its own.
    const std::string& FailedFile() const { return failedFile_; }
    // The layer files the layers' content stands for: each one the last LoadLevel read whole, and each one written
    // from the layers since (HoldFile). A save writes over these; anything else in a layer file's place is not what
    // the layers hold.
    bool HoldsFile(const std::string& path) const { return heldFiles_.count(path) != 0; }
    void HoldFile(const std::string& path) { heldFiles_.insert(path); }

    void CommitRevisions();
    void ClearModifiedFlags();
    bool IsLayerModified(int32_t index) const;
    bool AnyLayerModified() const;
    void ClearAllLayers();
    void Clear();

    void DrawDepth(SpriteBatch& batch, float depth);
    void DrawDepthOverlay(SpriteBatch& batch, float depth);

    const std::vector<float>& GetDepths() const { return depths_; }
    void SetDepths(std::vector<float> depths) { depths_ = std::move(depths); }
    int32_t GetIndexOfDepthOne() const { return indexOfDepthOne_; }
    void SetIndexOfDepthOne(int32_t index) { indexOfDepthOne_ = index; }
    int32_t DepthCount() const { return static_cast<int32_t>(depths_.size()); }
    float FirstDepth() const;
    float LastDepth() const;

    const std::vector<std::shared_ptr<ILayer>>& Layers() const { return layers_; }
    int32_t GetRevision(const ILayer* layer) const;
    const std::string& GetLevelName() const { return levelName_; }
    const std::vector<DepthRange>& HiddenRanges() const { return hiddenRanges_; }

private:
    void LoadLayerFile(ContentCache* content, ILayer& layer, const std::string& path);

    std::vector<DepthRange> hiddenRanges_;
    Display::Camera* camera_;
    std::vector<std::shared_ptr<ILayer>> layers_;
    std::map<const ILayer*, int32_t> revisions_;
    std::string levelName_;
    std::string failedFile_;
    std::set<std::string> heldFiles_;
    std::vector<float> depths_;
    int32_t indexOfDepthOne_ = -1;
};

}  // namespace Quenby::LayerSystem
