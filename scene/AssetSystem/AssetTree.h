#pragma once
// A region quadtree of placed assets over their integer bounds: one root per parallax depth.
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/math/Rectangle.h"
#include "scene/AssetSystem/Asset.h"

namespace Quenby::AssetSystem {

// Assets grouped by content name, in the order each name first appears.
class ContentGroups {
public:
    std::vector<Asset*>& operator[](const std::string& name);
    const std::vector<std::pair<std::string, std::vector<Asset*>>>& Groups() const { return groups_; }

private:
    std::vector<std::pair<std::string, std::vector<Asset*>>> groups_;
    std::unordered_map<std::string, size_t> index_;
};

class AssetTree {
public:
    using Rectangle = Corbel::Framework::Rectangle;

    static constexpr size_t LeafCapacity = 4;

    // The root of a depth: x from -30000 / sqrt(depth), 200000 / sqrt(depth) wide, y from -10000 to 10000.
    explicit AssetTree(float depth);
    explicit AssetTree(Rectangle bounds) : Bounds(bounds) {}

    static Rectangle RootBoundsOf(float depth);

    // An asset whose bounds miss the node is not kept (false). A node whose half size would be 0 never
    // splits, so it keeps every asset it is given.
    bool Insert(std::shared_ptr<Asset> asset);
    // True when the asset was found (by identity) and removed.
    bool Remove(const Asset* asset);
    void Query(const Rectangle& view, std::vector<Asset*>& list) const;
    void CollectAll(std::vector<Asset*>& list) const;
    void CollectByContentName(ContentGroups& groups) const;
    int Count() const;
    void Clear();
    Rectangle GetBounds() const { return Bounds; }
    bool IsPartitioned() const { return TopLeft != nullptr; }

    const AssetTree* GetTopLeft() const { return TopLeft.get(); }
    const AssetTree* GetTopRight() const { return TopRight.get(); }
    const AssetTree* GetBottomLeft() const { return BottomLeft.get(); }
    const AssetTree* GetBottomRight() const { return BottomRight.get(); }
    const std::vector<std::shared_ptr<Asset>>& GetItems() const { return Items; }

private:
    bool CanSplit() const { return Bounds.Width / 2 > 0 && Bounds.Height / 2 > 0; }
    void Subdivide();
    void DropChildren();
    AssetTree* FindChildFor(const Asset& asset);
    template <typename F>
    void ForEachChild(F&& f) const {
        for (const auto* child : {TopLeft.get(), TopRight.get(), BottomLeft.get(), BottomRight.get()}) f(*child);
    }

    std::vector<std::shared_ptr<Asset>> Items;
    std::unique_ptr<AssetTree> TopLeft, TopRight, BottomLeft, BottomRight;
    Rectangle Bounds;
};

}  // namespace Quenby::AssetSystem
