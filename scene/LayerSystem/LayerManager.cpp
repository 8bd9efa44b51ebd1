/*
 * Keeps a level's layers and its depths, sorted from largest to smallest, and fills each layer
 * from its own file in the level folder. Layers have to be added before LoadLevel, which visits
 * them in the order they were added, as drawing does. Depths come from AddDepth or from the files,
 * and SortDepths must follow each addition because it also refreshes the stored index of depth 1
 * and informs the camera. Each layer has a revision number, set while its file is read and raised
 * by CommitRevisions.
 */
#include "scene/LayerSystem/LayerManager.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <filesystem>

#include "engine/Display/Camera.h"
#include "framework/core/Exceptions.h"
#include "platform/foundation/RegularFile.h"
#include "scene/LayerSystem/LevelFile.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "scene/LayerSystem/RecordText.h"

namespace Quenby::LayerSystem {

using Corbel::Framework::ArgumentException;
using Corbel::Framework::ArgumentNullException;
using Corbel::Framework::ArgumentOutOfRangeException;
using Corbel::Framework::InvalidOperationException;
using Corbel::Framework::Content::ContentLoadException;

LayerManager::LayerManager(Display::Camera* camera) : camera_(camera) {}

void LayerManager::AddLayer(std::shared_ptr<ILayer> layer) {
    if (!layer) throw ArgumentNullException("layer");
    // Taken before the move below leaves the parameter empty.
    const ILayer* key = layer.get();
    layers_.push_back(std::move(layer));
    // A layer already in the map is not inserted again; the push is then undone, so the list and
    // the map keep holding the same layers.
    if (!revisions_.emplace(key, 0).second) {
        layers_.pop_back();
        throw ArgumentException("The layer has already been added.", "layer");
    }
}

void LayerManager::AddDepth(float depth) {
    if (!LevelFormat::IsDepth(depth))
        throw ArgumentOutOfRangeException("depth", "A depth must be a positive finite number.");
    if (HasDepth(depth)) return;
    depths_.push_back(depth);
    SortDepths();
}

bool LayerManager::HasDepth(float depth) const { return IndexOfDepth(depth) >= 0; }

// A single depth is kept as a range with equal ends, so one list serves both kinds of hiding.
void LayerManager::HideDepth(float depth) { hiddenRanges_.emplace_back(depth, depth); }

void LayerManager::HideDepthRange(float minimum, float maximum) { hiddenRanges_.emplace_back(minimum, maximum); }

bool LayerManager::IsDepthHidden(float depth) const {
    return std::any_of(hiddenRanges_.begin(), hiddenRanges_.end(), HiddenDepthTest{depth});
}

int32_t LayerManager::IndexOfDepth(float depth) const {
    // Compares floats exactly, so depths that differ only by rounding count as two, and NaN is not
    // found.
    auto it = std::find(depths_.begin(), depths_.end(), depth);
    return it == depths_.end() ? -1 : static_cast<int32_t>(it - depths_.begin());
}

void LayerManager::SortDepths() {
    // NaN depths go last so that the order stays a strict weak ordering.
    std::sort(depths_.begin(), depths_.end(), [](float a, float b) {
        if (std::isnan(a) || std::isnan(b)) return !std::isnan(a) && std::isnan(b);
        return a > b;
    });
    // Sorting moves entries, so the index is looked up again: depths 0.5, 2 and 1 become 2, 1, 0.5
    // and give 1. Without a depth 1 it is -1.
    indexOfDepthOne_ = IndexOfDepth(1.0f);
    if (camera_) camera_->AddDepths(*this);
}

void LayerManager::LoadLevel(ContentCache* content, const std::string& levelName) {
    levelName_ = levelName;
    failedFile_.clear();
    heldFiles_.clear();
    try {
        for (const auto& layer : layers_) {
            std::string path = levelName + LevelFormat::FileSeparator + layer->GetName();
            std::error_code error;
            // The error code overload reports trouble by returning false instead of throwing, so a
            // path that cannot be examined is treated as missing.
            if (!std::filesystem::is_regular_file(path, error)) {
                if (layer->RequiresLevelFile()) throw ContentLoadException("Level file " + ::Platform::RegularFile::Quoted(path) + " is missing.");
                std::fprintf(stderr, "Level: %s is missing; its layer stays empty\n", path.c_str());
                continue;
            }
            // Set only while the file is being read, so after an exception from LoadLayerFile it
            // still names the file that failed.
            failedFile_ = path;
            LoadLayerFile(content, *layer, path);
            failedFile_.clear();
            heldFiles_.insert(path);
            layer->RegisterDepths(content);
            // Clears whatever Load or RegisterDepths did to the flag, so a freshly loaded layer
            // counts as unchanged.
            layer->SetModified(false);
        }
    } catch (...) {
        // The depths read before the failure stay, in order and known to the camera.
        SortDepths();
        throw;
    }
    SortDepths();
}

void LayerManager::LoadLayerFile(ContentCache* content, ILayer& layer, const std::string& path) {
    size_t recordCount = 0;
    LevelFile::Visitor visitor;
    visitor.Revision = [&](int revision) { revisions_[&layer] = revision; };
    visitor.WantsDepth = [&](float depth) { return !IsDepthHidden(depth); };
    visitor.Depth = [&](LevelFile::DepthBlock& block) {
        // Appended without sorting; LoadLevel sorts once at the end, on failure too.
        if (!HasDepth(block.Depth)) depths_.push_back(block.Depth);
        recordCount += block.Records.size();
        RecordSource source(path, &block.Lines);
        layer.Load(content, block.Records, block.Depth);
    };
    LevelFile::Read(path, visitor);
    // Counts the records handed to the layer, including those it skipped as unreadable.
    if (layer.RequiresLevelFile() && recordCount == 0)
        throw ContentLoadException("Level file " + ::Platform::RegularFile::Quoted(path) + " holds no records.");
}

void LayerManager::CommitRevisions() {
    for (const auto& layer : layers_) {
        // Unmodified layers keep their number: of two layers at revision 4, an edited one goes to
        // 5 and the other stays at 4. As the flag is then cleared, a second call without new edits
        // changes nothing.
        if (!layer->IsModified()) continue;
        revisions_[layer.get()] += 1;
        layer->SetModified(false);
    }
}

void LayerManager::ClearModifiedFlags() {
    for (const auto& layer : layers_) layer->SetModified(false);
}

bool LayerManager::IsLayerModified(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= layers_.size()) throw ArgumentOutOfRangeException("index");
    return layers_[static_cast<size_t>(index)]->IsModified();
}

bool LayerManager::AnyLayerModified() const {
    return std::any_of(layers_.begin(), layers_.end(), [](const auto& layer) { return layer->IsModified(); });
}

void LayerManager::ClearAllLayers() {
    for (const auto& layer : layers_) layer->ClearAll();
}

// The revisions are keyed by the layers' addresses, so they must go together with the layers;
// otherwise a new layer created at an old address would be refused as already added.
void LayerManager::Clear() {
    depths_.clear();
    hiddenRanges_.clear();
    layers_.clear();
    revisions_.clear();
    heldFiles_.clear();
    indexOfDepthOne_ = -1;
}

void LayerManager::DrawDepth(SpriteBatch& batch, float depth) {
    for (const auto& layer : layers_) layer->DrawDepth(batch, depth);
}

void LayerManager::DrawDepthOverlay(SpriteBatch& batch, float depth) {
    for (const auto& layer : layers_) layer->DrawDepthOverlay(batch, depth);
}

float LayerManager::FirstDepth() const {
    // The front is the largest depth, owing to the descending order.
    if (depths_.empty()) throw InvalidOperationException("No depth has been loaded.");
    return depths_.front();
}

float LayerManager::LastDepth() const {
    if (depths_.empty()) throw InvalidOperationException("No depth has been loaded.");
    return depths_.back();
}

int32_t LayerManager::GetRevision(const ILayer* layer) const {
    auto it = revisions_.find(layer);
    // An unknown layer throws instead of giving 0, since 0 is the number of a layer added but not
    // yet loaded or committed.
    if (it == revisions_.end()) throw Corbel::Framework::KeyNotFoundException("The layer is not in this manager.");
    return it->second;
}

}  // namespace Quenby::LayerSystem
