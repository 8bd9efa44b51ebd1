/*
 * Checks a bucketed quadtree: when a node splits, which quadrant takes a box, and how box queries
 * and ray casts obey the callback's return value. The tree tests build a root over the square from
 * 0 to 16 and fill it through a Store, which owns the elements while the tree is handed raw
 * pointers. Values count up from 0 in order of creation, so a Value seen in a callback tells which
 * box was met.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "tests/physics/collision/AabbBox.h"
#include "physics/collision/QuadTree.h"

using GirderPhysics::Collision::Element;
using Tree = GirderPhysics::Collision::QuadTreeNode<int>;

namespace {

using CollisionTest::Box;

// The unique_ptr keeps each element at a fixed address while the vector grows, so pointers already
// in a tree stay valid.
struct Store {
    std::vector<std::unique_ptr<Element<int>>> elements;
    Element<int>* Make(const b2AABB& span) {
        elements.push_back(std::make_unique<Element<int>>(int(elements.size()), span));
        return elements.back().get();
    }
};

}  // namespace

TEST(QuadTree, SplitsOnTheElementPastItsBucketAndKeepsStraddlersHigh) {
    Tree root(Box(0, 0, 16, 16), 5, 10);
    Store s;
    // The last box ends at x = 5.5, so the five fill the bucket exactly and would fit one
    // quadrant.
    for (int i = 0; i < 5; ++i) root.AddNode(s.Make(Box(1 + i, 1, 1.5f + i, 1.5f)));
    EXPECT_FALSE(root.IsPartitioned());
    EXPECT_EQ(root.Nodes.size(), 5u);
    // Crosses both centre lines at 8, so no quadrant can hold it; as the sixth element it also
    // sets off the split.
    Element<int>* straddler = s.Make(Box(7, 7, 9, 9));
    root.AddNode(straddler);
    ASSERT_TRUE(root.IsPartitioned());
    ASSERT_EQ(root.Nodes.size(), 1u);
    EXPECT_EQ(root.Nodes[0], straddler);
    EXPECT_EQ(straddler->Parent, &root);
    // The five small boxes went to the lower-left quadrant (sub-tree 2).
    EXPECT_EQ((*root.SubTrees)[2].Nodes.size() + ((*root.SubTrees)[2].IsPartitioned() ? 0u : 0u), 5u);
    std::vector<Element<int>*> all;
    root.GetAllNodes(all);
    EXPECT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0], straddler);

    // Containment is inclusive: a box equal to a quadrant goes into it, the first one that holds it.
    EXPECT_EQ(Tree::Partition(Box(0, 0, 16, 16), Box(8, 8, 16, 16)), 1);
    EXPECT_EQ(Tree::Partition(Box(0, 0, 16, 16), Box(0, 8, 8, 16)), 2);
    EXPECT_EQ(Tree::Partition(Box(0, 0, 16, 16), Box(8, 8, 8, 8)), 1);
    // Zero means that no quadrant fits: this box crosses x = 8, and the next one reaches outside
    // the parent.
    EXPECT_EQ(Tree::Partition(Box(0, 0, 16, 16), Box(7, 1, 9, 2)), 0);
    EXPECT_EQ(Tree::Partition(Box(0, 0, 16, 16), Box(-1, 1, 2, 2)), 0);

    root.RemoveNode(straddler);
    EXPECT_TRUE(root.Nodes.empty());
    EXPECT_TRUE(root.IsPartitioned());
    // Removal left the emptied root partitioned; rebuilding must not lose the five small boxes.
    root.Reconstruct();
    all.clear();
    root.GetAllNodes(all);
    EXPECT_EQ(all.size(), 5u);
}

TEST(QuadTree, ANodeWithoutDepthNeverSplits) {
    Tree root(Box(0, 0, 16, 16), 2, 0);
    Store s;
    // One quadrant could hold these equal boxes, so only the depth of 0 keeps the node whole at
    // ten times its bucket.
    for (int i = 0; i < 20; ++i) root.AddNode(s.Make(Box(1, 1, 2, 2)));
    EXPECT_FALSE(root.IsPartitioned());
    EXPECT_EQ(root.Nodes.size(), 20u);
}

TEST(QuadTree, QueryStopsWhenTheCallbackSaysSoAndSeesEachElementOnce) {
    Tree root(Box(0, 0, 16, 16), 2, 10);
    Store s;
    for (int i = 0; i < 16; ++i) root.AddNode(s.Make(Box(float(i), float(i), float(i) + 0.5f, float(i) + 0.5f)));
    std::vector<int> seen;
    root.QueryAABB([&](Element<int>* e) { seen.push_back(e->Value); return true; }, Box(0, 0, 16, 16));
    // Sorting brings repeats together, since std::unique only finds neighbours that are equal.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen.size(), 16u);
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    int calls = 0;
    root.QueryAABB([&](Element<int>*) { ++calls; return false; }, Box(0, 0, 16, 16));
    EXPECT_EQ(calls, 1);
    // Touching boxes overlap.
    seen.clear();
    root.QueryAABB([&](Element<int>* e) { seen.push_back(e->Value); return true; }, Box(3.5f, 3.5f, 3.5f, 3.5f));
    EXPECT_EQ(seen, std::vector<int>{3});
}

TEST(QuadTree, RayCastStopsAtZeroAndShortensAtAFraction) {
    Tree root(Box(0, 0, 16, 16), 2, 10);
    Store s;
    for (int i = 0; i < 8; ++i) root.AddNode(s.Make(Box(2.0f * i, 0, 2.0f * i + 1, 1)));
    b2RayCastInput input{b2Vec2(0, 0.5f), b2Vec2(16, 0.5f), 1.0f};
    int calls = 0;
    // An answer of 0 ends the cast at the first box.
    root.RayCast([&](const b2RayCastInput&, Element<int>*) { ++calls; return 0.0f; }, input);
    EXPECT_EQ(calls, 1);
    std::vector<int> seen;
    root.RayCast([&](const b2RayCastInput& in, Element<int>* e) {
        seen.push_back(e->Value);
        EXPECT_LE(in.maxFraction, 1.0f);
        return 0.5f;
    }, input);
    // After the first answer, every box reached starts before the middle of the ray.
    ASSERT_FALSE(seen.empty());
    // Half of the ray ends at x = 8, so box 4, from 8 to 9, is the last it can touch. The first
    // box seen is skipped because it came before the shortening.
    for (size_t k = 1; k < seen.size(); ++k) EXPECT_LE(2.0f * seen[k], 8.0f) << seen[k];
    seen.clear();
    // A negative answer ignores the box and keeps the ray's length. All eight turn up only if the
    // earlier casts left the shared input unshortened.
    root.RayCast([&](const b2RayCastInput&, Element<int>* e) { seen.push_back(e->Value); return -1.0f; }, input);
    EXPECT_EQ(seen.size(), 8u);
}

TEST(QuadTree, SegmentAgainstBox) {
    // Equal end points make the segment a single point, which must lie in the box to count.
    b2AABB box = Box(0, 0, 2, 2);
    EXPECT_TRUE(Tree::RayCastAABB(box, b2Vec2(1, 1), b2Vec2(1, 1)));
    EXPECT_FALSE(Tree::RayCastAABB(box, b2Vec2(3, 3), b2Vec2(3, 3)));
    EXPECT_TRUE(Tree::RayCastAABB(box, b2Vec2(-1, 1), b2Vec2(3, 1)));
    // The segments' boxes overlap, but the line passes the corner.
    EXPECT_FALSE(Tree::RayCastAABB(box, b2Vec2(1.5f, 3), b2Vec2(3, 1.5f)));
    // Through a corner exactly.
    EXPECT_TRUE(Tree::RayCastAABB(box, b2Vec2(1, 3), b2Vec2(3, 1)));
}
