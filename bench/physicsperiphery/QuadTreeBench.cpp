// Box queries and pair finding over 1,000 random boxes: the quad-tree broad phase beside Box2D's dynamic tree
// and broad phase holding the same boxes.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <random>
#include <vector>

#include "physics/collision/QuadBroadPhase.h"

using GirderPhysics::Collision::QuadBroadPhase;
using Proxy = GirderPhysics::Dynamics::FixtureProxy;

namespace {

// The queries are counted as items, so Queries has to stay in step with the number of boxes Probes
// returns; both benchmarks multiply by it.
constexpr int Boxes = 1000;
constexpr int Queries = 200;

b2AABB Box(float x0, float y0, float x1, float y1) {
    b2AABB b;
    b.lowerBound.Set(x0, y0);
    b.upperBound.Set(x1, y1);
    return b;
}

// A fixed seed makes the boxes repeat from run to run. Lower corners stay within ±90 and sides are
// at most maxSize, so with the largest maxSize used here, 10, no box reaches beyond the ±100 area
// given to the quad tree.
std::vector<b2AABB> RandomBoxes(int count, unsigned seed, float maxSize) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(-90, 90), size(0.1f, maxSize);
    std::vector<b2AABB> boxes;
    for (int i = 0; i < count; ++i) {
        float x = position(random), y = position(random);
        boxes.push_back(Box(x, y, x + size(random), y + size(random)));
    }
    return boxes;
}

// Made at the first call and shared, so both structures in a comparison hold identical boxes.
const std::vector<b2AABB>& Stored() {
    static const std::vector<b2AABB> boxes = RandomBoxes(Boxes, 7, 4);
    return boxes;
}

const std::vector<b2AABB>& Probes() {
    static const std::vector<b2AABB> boxes = RandomBoxes(Queries, 5, 10);
    return boxes;
}

void QuadTreeQuery(benchmark::State& state) {
    QuadBroadPhase quad(Box(-100, -100, 100, 100));
    for (const b2AABB& b : Stored()) {
        Proxy p;
        p.AABB = b;
        quad.AddProxy(p);
    }
    long found = 0;
    for (auto _ : state)
        for (const b2AABB& probe : Probes()) quad.Query([&](int) { ++found; return true; }, probe);
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * Queries);
}

// The tree fattens the boxes it stores by a margin, so its count of hits may exceed that of the
// exact overlaps.
void DynamicTreeQuery(benchmark::State& state) {
    b2DynamicTree tree;
    for (const b2AABB& b : Stored()) tree.CreateProxy(b, nullptr);
    struct Counter {
        long found = 0;
        // Returning false would end the query at the first hit; true makes the tree report them
        // all.
        bool QueryCallback(int) {
            ++found;
            return true;
        }
    } counter;
    for (auto _ : state)
        for (const b2AABB& probe : Probes()) tree.Query(&counter, probe);
    benchmark::DoNotOptimize(counter.found);
    state.SetItemsProcessed(state.iterations() * Queries);
}

// The tree is refilled in each iteration, so the time covers inserting the 1,000 boxes as well as
// finding the pairs.
void QuadBroadPhasePairs(benchmark::State& state) {
    for (auto _ : state) {
        QuadBroadPhase quad(Box(-100, -100, 100, 100));
        for (const b2AABB& b : Stored()) {
            Proxy p;
            p.AABB = b;
            quad.AddProxy(p);
        }
        long pairs = 0;
        quad.UpdatePairs([&](Proxy&, Proxy&) { ++pairs; });
        benchmark::DoNotOptimize(pairs);
    }
}

// Box2D pairs the proxies that were created or moved since the last UpdatePairs. A second call on
// the same phase would find nothing, hence a new one each time.
void Box2DBroadPhasePairs(benchmark::State& state) {
    struct Counter {
        long pairs = 0;
        void AddPair(void*, void*) { ++pairs; }
    };
    for (auto _ : state) {
        b2BroadPhase bp;
        for (const b2AABB& b : Stored()) bp.CreateProxy(b, nullptr);
        Counter counter;
        bp.UpdatePairs(&counter);
        benchmark::DoNotOptimize(counter.pairs);
    }
}

}  // namespace

BENCHMARK(QuadTreeQuery);
BENCHMARK(DynamicTreeQuery);
BENCHMARK(QuadBroadPhasePairs);
BENCHMARK(Box2DBroadPhasePairs);
