/*
 * Keeps the level's sprites in one tree per depth, reads and writes them as text records, and
 * draws those in view. Load fills the trees, RegisterDepths then gives each tree a visible list,
 * and UpdateVisible refills those lists from the camera before DrawDepth or DrawDepthAnaglyph
 * paints them. The trees own the filed assets through shared pointers, while the visible lists
 * hold raw pointers, so a list must be cleared or refilled when its tree is replaced.
 */
#include "scene/AssetSystem/AssetLayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Camera.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/Texture2D.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "scene/LayerSystem/RecordText.h"

namespace Quenby::AssetSystem {

using Corbel::Framework::FormatException;
namespace Format = LayerSystem::LevelFormat;

// The browser's callback captures this, so the layer must stay at the same address for as long as
// the browser can call it.
AssetLayer::AssetLayer(std::string name)
    : TextureBrowser([this](const std::string& contentName) { OnTextureChosen(contentName); }, Format::AssetBrowserTitle,
                     Corbel::Framework::Vector2(20.0f, 20.0f), 0),
      Name(std::move(name)) {
    Asset::NextId = 0;
}

std::string AssetLayer::GetName() { return Format::AssetLayerFile; }
std::string AssetLayer::GetDisplayName() { return "Placed Assets"; }
std::string AssetLayer::GetDescription() { return "sprites"; }

// Creates the tree on first use but no visible list; that is left to the callers or to
// RegisterDepths. Depths are float keys compared exactly, so a value that differs slightly gets
// its own tree.
AssetTree& AssetLayer::TreeFor(float depth) {
    auto& tree = trees[depth];
    if (!tree) tree = std::make_unique<AssetTree>(depth);
    return *tree;
}

namespace {

std::string OutsideText(const Asset& asset, float depth) {
    return "asset " + asset.DisplayName + " (" + asset.ContentName + ") at " + LayerSystem::FloatText(asset.Position.X) +
           "," + LayerSystem::FloatText(asset.Position.Y) + " lies outside the area of depth " +
           LayerSystem::FloatText(depth) + "; dropped";
}

}  // namespace

// Adds a visible list only when the depth has no tree yet, and must test that before TreeFor
// creates one. The count and the modified mark are set before the insert, so they include an asset
// the tree refuses.
bool AssetLayer::FileAsset(float depth, std::shared_ptr<Asset> asset) {
    if (!trees.count(depth)) visible[depth];
    AssetTree& tree = TreeFor(depth);
    ++AddedCount;
    modified = true;
    return tree.Insert(std::move(asset));
}

bool AssetLayer::AddAsset(float depth, std::shared_ptr<Asset> asset) {
    const Asset& added = *asset;
    // Passes a copy of the pointer, so the asset is still alive for the message if the tree
    // refuses it.
    if (FileAsset(depth, asset)) return true;
    std::fprintf(stderr, "Assets: %s\n", OutsideText(added, depth).c_str());
    return false;
}

// Puts an empty tree in place of the old one and does not erase the entry, because UpdateVisible
// throws for a visible depth without a tree. The list is emptied too, as its pointers led into the
// old tree.
void AssetLayer::ClearDepth(float depth) {
    if (auto it = trees.find(depth); it != trees.end()) it->second = std::make_unique<AssetTree>(depth);
    if (auto it = visible.find(depth); it != visible.end()) it->second.clear();
}

void AssetLayer::SetIndexByName(const std::string& name, Corbel::Framework::Color colour, float depth) {
    auto it = trees.find(depth);
    if (it == trees.end()) return;
    std::vector<Asset*> all;
    it->second->CollectAll(all);
    // Matches any part of the content name, so "oak" also colours "trees/oak_small".
    for (Asset* asset : all)
        if (asset->ContentName.find(name) != std::string::npos) asset->Color = colour;
}

// Names are compared as text, so "oak10" is drawn before "oak9", and later names cover earlier
// ones.
void AssetLayer::UpdateVisible(float, const Display::Camera& camera) {
    for (auto& [depth, list] : visible) {
        list.clear();
        auto tree = trees.find(depth);
        if (tree == trees.end()) throw Corbel::Framework::KeyNotFoundException("No asset tree for a visible depth.");
        tree->second->Query(camera.GetVisibleRectangle(depth), list);
        // std::sort works in place; a stable sort would take a buffer every frame.
        std::sort(list.begin(), list.end(), [](const Asset* a, const Asset* b) { return a->CompareTo(*b) < 0; });
    }
}

void AssetLayer::DrawDepth(ILayer::SpriteBatch& batch, float depth) {
    auto it = visible.find(depth);
    if (it == visible.end()) return;
    for (const Asset* asset : it->second) asset->Draw(batch);
}

void AssetLayer::DrawDepthAnaglyph(ILayer::SpriteBatch& batch, float depth) {
    auto it = visible.find(depth);
    if (it == visible.end()) return;
    DrawnCount += static_cast<int32_t>(it->second.size());
    // The shifted images of the whole depth go first, so no red or cyan fringe covers a
    // neighbour's normal picture.
    for (const Asset* asset : it->second) asset->DrawAnaglyph(batch, depth);
    for (const Asset* asset : it->second) {
        if (PixelsDrawnHook) PixelsDrawnHook(asset->PixelArea);
        asset->Draw(batch);
    }
}

// Walks the lines with the last header as its state. A faulty line or record is reported under its
// line index and the loop goes on. The assets are not drawn until RegisterDepths has given the
// depth its visible list.
void AssetLayer::Load(ContentCache* content, const RecordList& records, float depth) {
    TreeFor(depth);  // a depth element without records still registers its depth
    std::string textureName;
    bool haveHeader = false;
    // The header's texture, once the cache has handed it out: the cache gives every asset of the header the same
    // one, so it is asked once (and again after a failure, for each asset as before).
    std::shared_ptr<Corbel::Framework::Graphics::Texture2D> texture;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string& line = records[i];
        const auto fields = LayerSystem::SplitFields(line);
        if (fields[0] == Format::AssetHeaderKeyword) {
            // Skips the keyword and one separator. The name is cut from the line and not taken
            // from the fields, so spaces inside it survive.
            const size_t nameStart = std::string(Format::AssetHeaderKeyword).size() + 1;
            // A header without a name also switches off the records after it, so they do not fall
            // to the previous texture.
            haveHeader = line.size() > nameStart;
            texture.reset();
            if (haveHeader) textureName = line.substr(nameStart);
            else LayerSystem::RecordLog::Skip(i, "texture header without a texture name");
            continue;
        }
        if (line.empty()) continue;
        if (!haveHeader) {
            LayerSystem::RecordLog::Skip(i, "asset records before a texture header");
            continue;
        }
        if (content && content->HasName(textureName)) continue;
        // One line may hold several records. Twelve fields give records at 0 and 5 and a remainder
        // of two fields at 10, which throws within its own TryRecord call after the first two are
        // filed.
        for (size_t first = 0; first < fields.size(); first += FieldsPerRecord) {
            LayerSystem::TryRecord(i, [&] {
                if (first + FieldsPerRecord > fields.size())
                    throw FormatException("asset record of " + std::to_string(fields.size() - first) + " fields (needs " +
                                          std::to_string(FieldsPerRecord) + ")");
                std::shared_ptr<Asset> asset = Asset::FromRecord(fields, first);
                if (!content) throw Corbel::Framework::InvalidOperationException("No content cache to load assets with.");
                if (!texture)
                    texture = content->Load<Corbel::Framework::Graphics::Texture2D>(textureName,
                                                                                   Content::CachePriority::Shared);
                asset->SetTexture(texture, textureName);
                // The tree lets go of an asset it refuses, so this second pointer keeps it for the
                // message.
                const std::shared_ptr<Asset> kept = asset;
                if (!FileAsset(depth, std::move(asset))) LayerSystem::RecordLog::Skip(i, OutsideText(*kept, depth));
            });
        }
    }
}

// Returns nothing for a depth without assets. Otherwise it writes one header per content name,
// followed by its records five to a line: twelve assets make lines of five, five and two. A held
// asset is not in the tree and so is not written.
std::optional<AssetLayer::RecordList> AssetLayer::Save(float depth) {
    auto it = trees.find(depth);
    if (it == trees.end() || it->second->Count() == 0) return std::nullopt;
    ContentGroups groups;
    it->second->CollectByContentName(groups);
    RecordList lines;
    for (const auto& [name, assets] : groups.Groups()) {
        std::string header = std::string(Format::AssetHeaderKeyword) + " " + name;
        std::replace(header.begin(), header.end(), '\\', '/');
        lines.push_back(header);
        for (size_t start = 0; start < assets.size(); start += RecordsPerLine) {
            std::string line;
            for (size_t k = start; k < std::min(assets.size(), start + RecordsPerLine); ++k)
                line += assets[k]->ToRecordText() + " ";
            // Drops the space after the last record. The line is never empty here, since each pass
            // starts at an existing asset.
            line.pop_back();
            lines.push_back(line);
        }
    }
    return lines;
}

// Must follow Load, because UpdateVisible walks the visible lists and not the trees. The cache
// pointer is kept for later editing and is not owned.
void AssetLayer::RegisterDepths(ContentCache* content) {
    for (const auto& entry : trees) visible[entry.first].clear();
    Content = content;
    if (content) TextureBrowser.LoadContent(*content);
}

void AssetLayer::ClearAll() {
    trees.clear();
    visible.clear();
    hoverCandidates.clear();
    AddedCount = 0;
}


// Null for an unknown depth. The layer keeps ownership, so the pointer is good only until the
// depth is cleared.
const AssetTree* AssetLayer::TreeAt(float depth) const {
    auto it = trees.find(depth);
    return it == trees.end() ? nullptr : it->second.get();
}

const std::vector<Asset*>* AssetLayer::VisibleAt(float depth) const {
    auto it = visible.find(depth);
    return it == visible.end() ? nullptr : &it->second;
}

}  // namespace Quenby::AssetSystem
