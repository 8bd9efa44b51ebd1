/*
 * Checks the quad tree broad phase by hand-worked cases and by comparison with Box2D's own broad
 * phase and dynamic tree. Boxes are added as proxies whose ids count up from 0, so in the random
 * tests an id equals the box's index, and Box2D's side carries that index as user data to make the
 * results comparable. Additions, moves out of the fat box and touches fill a move buffer; updating
 * the pairs then reports the overlaps of the buffered proxies and empties it. Results are gathered
 * in sets, so the order in which either side reports them does not matter.
 */
#include <gtest/gtest.h>

#include <box2d/b2_broad_phase.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "tests/physics/collision/AabbBox.h"
#include "framework/core/Exceptions.h"
#include "physics/collision/QuadBroadPhase.h"

using GirderPhysics::Collision::QuadBroadPhase;
using Proxy = GirderPhysics::Dynamics::FixtureProxy;
using PairSet = std::set<std::pair<int, int>>;

namespace {

using CollisionTest::Box;

b2AABB World() { return Box(-100, -100, 100, 100); }

int Add(QuadBroadPhase& bp, const b2AABB& box) {
    Proxy p;
    p.AABB = box;
    return bp.AddProxy(p);
}

// Runs one update, which also uses up the move buffer, so a second call straight after returns
// nothing. Each pair must come with the smaller id first; a repeat makes emplace return false and
// fails the test.
PairSet Pairs(QuadBroadPhase& bp) {
    PairSet pairs;
    bp.UpdatePairs([&](Proxy& a, Proxy& b) {
        EXPECT_LT(a.ProxyId, b.ProxyId);
        EXPECT_TRUE(pairs.emplace(a.ProxyId, b.ProxyId).second) << "reported twice";
    });
    return pairs;
}

// Corners stay within 90 and sizes below 4, so a box reaches at most about 94 and lies inside
// World(). A test hands the same returned boxes to both sides it compares.
std::vector<b2AABB> RandomBoxes(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(-90, 90), size(0.1f, 4.0f);
    std::vector<b2AABB> boxes;
    for (int i = 0; i < count; ++i) {
        float x = position(random), y = position(random);
        boxes.push_back(Box(x, y, x + size(random), y + size(random)));
    }
    return boxes;
}

// Box2D's own broad phase over the same boxes: proxies carry their index as user data.
struct Reference {
    b2BroadPhase bp;
    PairSet pairs;
    // Box2D passes the user data of the two proxies in an order of its own, so the smaller index
    // is put first to match what Pairs collects.
    void AddPair(void* a, void* b) {
        int x = int(reinterpret_cast<intptr_t>(a)), y = int(reinterpret_cast<intptr_t>(b));
        pairs.emplace(std::min(x, y), std::max(x, y));
    }
};

}  // namespace

TEST(QuadBroadPhase, IdsCountUpAndUnknownIdsFail) {
    QuadBroadPhase bp(World());
    Proxy p;
    EXPECT_EQ(bp.AddProxy(p), 0);
    EXPECT_EQ(p.ProxyId, 0);
    EXPECT_EQ(Add(bp, Box(0, 0, 1, 1)), 1);
    bp.RemoveProxy(0);
    // Removing id 0 does not free it for reuse: the next id is 2, leaving ids 1 and 2 alive.
    EXPECT_EQ(Add(bp, Box(0, 0, 1, 1)), 2);
    EXPECT_EQ(bp.ProxyCount(), 2);
    EXPECT_THROW(bp.GetProxy(0), Corbel::Framework::KeyNotFoundException);
    EXPECT_THROW(bp.RemoveProxy(0), Corbel::Framework::KeyNotFoundException);
    EXPECT_THROW(bp.TouchProxy(7), Corbel::Framework::KeyNotFoundException);
    // Id 1 is alive, so one unknown id of the two is enough to throw.
    EXPECT_THROW(bp.TestOverlap(1, 9), Corbel::Framework::KeyNotFoundException);
    b2AABB fat;
    bp.GetFatAABB(1, fat);
    // A new box is stored with a margin of 0.1 on each side, so 0 to 1 becomes -0.1 to 1.1.
    EXPECT_FLOAT_EQ(fat.lowerBound.x, -0.1f);
    EXPECT_FLOAT_EQ(fat.upperBound.y, 1.1f);
}

TEST(QuadBroadPhase, NewMovedAndTouchedProxiesFindTheirPairsOnce) {
    QuadBroadPhase bp(World());
    int a = Add(bp, Box(0, 0, 1, 1));
    int b = Add(bp, Box(0.5f, 0.5f, 2, 2));
    int c = Add(bp, Box(10, 10, 11, 11));
    // Created overlapping: the pair is found, once, though both are new.
    EXPECT_EQ(Pairs(bp), (PairSet{{a, b}}));
    EXPECT_TRUE(Pairs(bp).empty());

    // Inside its fat box: nothing to do.
    bp.MoveProxy(c, Box(10.05f, 10, 11.05f, 11), b2Vec2(0.05f, 0));
    // The box from 10 to 11 is stored as 9.9 to 11.1, and the new one ends at 11.05.
    EXPECT_EQ(bp.MoveBufferSize(), 0u);
    // Out of it: re-inserted, fattened along the motion, and its new overlaps reported once each.
    bp.MoveProxy(c, Box(0.8f, 0.8f, 1.8f, 1.8f), b2Vec2(-1, 0));
    EXPECT_EQ(bp.MoveBufferSize(), 1u);
    b2AABB fat;
    bp.GetFatAABB(c, fat);
    // The side facing the motion gets the margin plus twice the displacement of -1, giving -1.3;
    // the opposite side gets only the margin, giving 1.9.
    EXPECT_FLOAT_EQ(fat.lowerBound.x, 0.8f - 0.1f - 2.0f);
    EXPECT_FLOAT_EQ(fat.upperBound.x, 1.8f + 0.1f);
    // The pair of a and b still overlaps but is left out, because neither of them is in the
    // buffer.
    EXPECT_EQ(Pairs(bp), (PairSet{{a, c}, {b, c}}));

    // Touching buffers a proxy that has not moved, so its existing overlaps are reported again.
    // Doing it twice still gives each pair once, and b with c stays out.
    bp.TouchProxy(a);
    bp.TouchProxy(a);
    EXPECT_EQ(Pairs(bp), (PairSet{{a, b}, {a, c}}));
    EXPECT_TRUE(bp.TestOverlap(a, c));

    // Removing a proxy must also take it out of the move buffer, or the next update would look up
    // an id that is gone.
    bp.TouchProxy(b);
    bp.RemoveProxy(b);
    EXPECT_EQ(bp.MoveBufferSize(), 0u);
}

TEST(QuadBroadPhase, FindsTheSamePairsAsBox2DOnRandomBoxes) {
    std::vector<b2AABB> boxes = RandomBoxes(1000, 7);
    QuadBroadPhase quad(World());
    Reference reference;
    std::vector<int> referenceIds;
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(Add(quad, boxes[i]), int(i));
        referenceIds.push_back(reference.bp.CreateProxy(boxes[i], reinterpret_cast<void*>(intptr_t(i))));
    }
    reference.bp.UpdatePairs(&reference);
    PairSet found = Pairs(quad);
    // Guards against two empty or nearly empty sets passing as equal.
    EXPECT_GT(found.size(), 50u);
    EXPECT_EQ(found, reference.pairs);

    // Move a third of them. The fat boxes now differ from Box2D's (its own margin for motion), so the pairs are
    // checked against every moved proxy's stored fat box instead.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> shift(-3, 3);
    std::set<int> moved;
    for (size_t i = 0; i < boxes.size(); i += 3) {
        b2Vec2 d(shift(random), shift(random));
        b2AABB to = Box(boxes[i].lowerBound.x + d.x, boxes[i].lowerBound.y + d.y, boxes[i].upperBound.x + d.x,
                        boxes[i].upperBound.y + d.y);
        b2AABB fat;
        // Read before MoveProxy, which replaces the fat box when the new box leaves it.
        quad.GetFatAABB(int(i), fat);
        // A box still inside its fat box is not looked at again.
        if (!(fat.lowerBound.x <= to.lowerBound.x && fat.lowerBound.y <= to.lowerBound.y &&
              to.upperBound.x <= fat.upperBound.x && to.upperBound.y <= fat.upperBound.y))
            moved.insert(int(i));
        quad.MoveProxy(int(i), to, d);
    }
    EXPECT_EQ(quad.MoveBufferSize(), moved.size());
    PairSet expected;
    // A pair is expected when at least one of its proxies was re-inserted. If both were, the loops
    // meet it twice, and the ordered ids let the set keep one.
    for (int m : moved)
        for (int q = 0; q < int(boxes.size()); ++q)
            if (q != m && quad.TestOverlap(m, q)) expected.emplace(std::min(m, q), std::max(m, q));
    EXPECT_EQ(Pairs(quad), expected);
}

TEST(QuadBroadPhase, QueriesAndRayCastsMatchBox2DsTree) {
    std::vector<b2AABB> boxes = RandomBoxes(1000, 3);
    QuadBroadPhase quad(World());
    b2DynamicTree tree;
    for (size_t i = 0; i < boxes.size(); ++i) {
        Add(quad, boxes[i]);
        tree.CreateProxy(boxes[i], reinterpret_cast<void*>(intptr_t(i)));
    }
    struct Collector {
        const b2DynamicTree* tree;
        std::set<int> ids;
        bool QueryCallback(int id) {
            // The tree's node ids are its own, so the box index is read back from the user data.
            ids.insert(int(reinterpret_cast<intptr_t>(tree->GetUserData(id))));
            return true;
        }
        float RayCastCallback(const b2RayCastInput& input, int id) {
            ids.insert(int(reinterpret_cast<intptr_t>(tree->GetUserData(id))));
            // Returning the unchanged fraction keeps the ray at full length, so boxes behind the
            // first hit are collected too; a shorter one would make the result depend on visiting
            // order.
            return input.maxFraction;
        }
    };
    for (const b2AABB& query : RandomBoxes(50, 5)) {
        Collector expected{&tree, {}};
        tree.Query(&expected, query);
        std::set<int> got;
        quad.Query([&](int id) { got.insert(id); return true; }, query);
        EXPECT_EQ(got, expected.ids);
    }
    std::mt19937 random(9);
    std::uniform_real_distribution<float> point(-95, 95);
    for (int r = 0; r < 20; ++r) {
        // With a maximum fraction of 1 the ray runs from the first point exactly to the second.
        b2RayCastInput input{b2Vec2(point(random), point(random)), b2Vec2(point(random), point(random)), 1.0f};
        Collector expected{&tree, {}};
        tree.RayCast(&expected, input);
        std::set<int> got;
        quad.RayCast([&](const b2RayCastInput& in, int id) { got.insert(id); return in.maxFraction; }, input);
        EXPECT_EQ(got, expected.ids) << "ray " << r;
    }
}
