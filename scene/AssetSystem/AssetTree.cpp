/*
 * A quadtree that files assets by their integer bounds, so that a view rectangle finds them
 * without testing every one. A full leaf splits into four children. An asset goes down only into a
 * child that contains it whole; one that crosses a dividing line stays in the parent, so each
 * asset sits in exactly one node. Filing relies on the bounds at the time of insertion, so an
 * asset that moves must be removed and inserted again.
 */
#include "scene/AssetSystem/AssetTree.h"

#include <algorithm>
#include <cmath>

#include "engine/Utilities/FloatToInt.h"

namespace Quenby::AssetSystem {

using Utilities::TruncateToInt;

std::vector<Asset*>& ContentGroups::operator[](const std::string& name) {
    // The index is the size before the append, which is where a new group lands. Groups therefore
    // keep the order in which their names first appeared.
    auto [it, added] = index_.emplace(name, groups_.size());
    if (added) groups_.emplace_back(name, std::vector<Asset*>{});
    return groups_[it->second].second;
}

// Depth must be above zero. Only X shrinks with it: depth 1 spans 200000 from -30000, and depth 4
// spans 100000 from -15000.
AssetTree::Rectangle AssetTree::RootBoundsOf(float depth) {
    const float f = 1.0f / std::sqrt(depth);
    return Rectangle(TruncateToInt(-30000.0f * f), -10000, TruncateToInt(200000.0f * f), 20000);
}

AssetTree::AssetTree(float depth) : Bounds(RootBoundsOf(depth)) {}

bool AssetTree::Insert(std::shared_ptr<Asset> asset) {
    // Touching the area is enough; an asset that hangs over the root's edge fits no child and
    // stays in the root.
    if (!Bounds.Intersects(asset->Bounds)) return false;
    if (!IsPartitioned()) {
        if (Items.size() < LeafCapacity || !CanSplit()) {
            Items.push_back(std::move(asset));
            return true;
        }
        Subdivide();
    }
    AssetTree* child = FindChildFor(*asset);
    if (child != this) return child->Insert(std::move(asset));
    Items.push_back(std::move(asset));
    return true;
}

// At depth 1 the root splits at X 70000 and Y 0, so a sprite across Y 0 stays in the root. Halving
// an odd size leaves a strip that no child covers, and assets reaching into it stay here too.
void AssetTree::Subdivide() {
    const int32_t hw = Bounds.Width / 2, hh = Bounds.Height / 2;
    const int32_t mx = Bounds.X + hw, my = Bounds.Y + hh;
    TopLeft = std::make_unique<AssetTree>(Rectangle(Bounds.X, Bounds.Y, hw, hh));
    TopRight = std::make_unique<AssetTree>(Rectangle(mx, Bounds.Y, hw, hh));
    BottomLeft = std::make_unique<AssetTree>(Rectangle(Bounds.X, my, hw, hh));
    BottomRight = std::make_unique<AssetTree>(Rectangle(mx, my, hw, hh));
    for (size_t i = 0; i < Items.size();) {
        AssetTree* child = FindChildFor(*Items[i]);
        if (child == this) {
            ++i;
            continue;
        }
        child->Insert(std::move(Items[i]));
        // Erasing moves the next item into slot i, so i does not advance.
        Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Call only on a partitioned node, since the children are used without a null test. Returning this
// node means that no child holds the asset whole.
AssetTree* AssetTree::FindChildFor(const Asset& asset) {
    for (AssetTree* child : {TopLeft.get(), TopRight.get(), BottomLeft.get(), BottomRight.get()})
        if (child->Bounds.Contains(asset.Bounds)) return child;
    return this;
}

// Searches by identity and ignores the bounds, so an asset whose bounds have changed since filing
// is still found.
bool AssetTree::Remove(const Asset* asset) {
    auto it = std::find_if(Items.begin(), Items.end(), [&](const auto& item) { return item.get() == asset; });
    if (it != Items.end()) {
        Items.erase(it);
        return true;
    }
    if (!IsPartitioned()) return false;
    bool found = false;
    for (AssetTree* child : {TopLeft.get(), TopRight.get(), BottomLeft.get(), BottomRight.get()})
        found = child->Remove(asset) || found;
    // Four empty children are dropped and the node is a leaf again, which may split anew on a
    // later insert.
    if (TopLeft->Count() == 0 && TopRight->Count() == 0 && BottomLeft->Count() == 0 && BottomRight->Count() == 0) {
        DropChildren();
    }
    return found;
}

void AssetTree::Query(const Rectangle& view, std::vector<Asset*>& list) const {
    // With the whole node in view, the single tests are skipped and its subtree is taken as it is.
    if (view.Contains(Bounds)) {
        CollectAll(list);
        return;
    }
    if (!view.Intersects(Bounds)) return;
    for (const auto& item : Items)
        if (item->Bounds.Intersects(view)) list.push_back(item.get());
    if (IsPartitioned()) ForEachChild([&](const AssetTree& child) { child.Query(view, list); });
}

void AssetTree::CollectAll(std::vector<Asset*>& list) const {
    for (const auto& item : Items) list.push_back(item.get());
    if (IsPartitioned()) ForEachChild([&](const AssetTree& child) { child.CollectAll(list); });
}

void AssetTree::CollectByContentName(ContentGroups& groups) const {
    for (const auto& item : Items) groups[item->ContentName].push_back(item.get());
    if (IsPartitioned()) ForEachChild([&](const AssetTree& child) { child.CollectByContentName(groups); });
}

int AssetTree::Count() const {
    int count = static_cast<int>(Items.size());
    if (IsPartitioned()) ForEachChild([&](const AssetTree& child) { count += child.Count(); });
    return count;
}

void AssetTree::DropChildren() {
    TopLeft.reset();
    TopRight.reset();
    BottomLeft.reset();
    BottomRight.reset();
}

void AssetTree::Clear() {
    if (IsPartitioned()) {
        DropChildren();
    }
    Items.clear();
}

}  // namespace Quenby::AssetSystem
