// Every convex decomposer on one 500-vertex strip of ground, beside ear clipping, the decomposition the
// level system uses; and ear clipping beside the constrained Delaunay split on a gear of 1,600 vertices.
#include <benchmark/benchmark.h>

#include "physics/common/decomposition/BayazitPartition.h"
#include "physics/common/decomposition/DelaunayPartition.h"
#include "physics/common/decomposition/EarClippingPartition.h"
#include "physics/common/decomposition/SeidelPartition.h"
#include "physics/common/decomposition/SnipTriangulator.h"
#include "physics/common/ShapeOutlines.h"
#include "tests/physics/decomposition/Outlines.h"

using GirderPhysics::Common::ShapeOutlines;
using GirderPhysics::Common::VertexList;
using GirderPhysics::Common::Decomposition::BayazitPartition;
using GirderPhysics::Common::Decomposition::DelaunayPartition;
using GirderPhysics::Common::Decomposition::EarClippingPartition;
using GirderPhysics::Common::Decomposition::SeidelPartition;
using GirderPhysics::Common::Decomposition::SnipTriangulator;

namespace {

// Each benchmark wraps one decomposer in a lambda and hands it to Run, which times it over a fixed
// outline and reports how many pieces came out. The outlines are function-local statics, built on
// first use and then shared by the benchmarks that follow, so the decomposers compared on one
// outline get identical input. A decomposer must leave its outline unchanged for that to hold.
const VertexList& Terrain() {
    static const VertexList outline = GeometryTests::TerrainOutline(500);
    return outline;
}

const VertexList& Gear() {
    static const VertexList outline = ShapeOutlines::CreateGear(200, 400, 50, 1);
    return outline;
}

// The outline argument, default or not, is evaluated before the loop starts, so building it is not
// timed. Any callable will do whose result has size().
template <typename Decompose>
void Run(benchmark::State& state, Decompose decompose, const VertexList& outline = Terrain()) {
    size_t pieces = 0;
    for (auto _ : state) {
        auto result = decompose(outline);
        pieces = result.size();
        // Keeps the compiler from discarding work whose result is otherwise used only for its
        // size. Destroying the result at the end of the pass is part of the measured time.
        benchmark::DoNotOptimize(result);
    }
    // The count from the last pass; a reader needs it beside the time, since a faster decomposer
    // may produce more pieces.
    state.counters["pieces"] = double(pieces);
}

void EarClipping(benchmark::State& state) {
    Run(state, [](const VertexList& v) { return EarClippingPartition::ConvexPartition(v); });
}
void Bayazit(benchmark::State& state) {
    Run(state, [](const VertexList& v) {
        // Works on its own copy so that the shared outline cannot change between passes; the
        // copying is included in this benchmark's time.
        VertexList copy = v;
        return BayazitPartition::ConvexPartition(copy);
    });
}
void SeidelTriangles(benchmark::State& state) {
    // Takes the same two trailing arguments as SeidelTrapezoids, so the pair differs only in the
    // function called.
    Run(state, [](const VertexList& v) { return SeidelPartition::ConvexPartition(v, 0.001f, 1); });
}
void SeidelTrapezoids(benchmark::State& state) {
    Run(state, [](const VertexList& v) { return SeidelPartition::TrapezoidPartition(v, 0.001f, 1); });
}
void ConstrainedDelaunay(benchmark::State& state) {
    Run(state, [](const VertexList& v) { return DelaunayPartition::ConvexPartition(v); });
}
// Passing Gear() replaces the default terrain; the decomposer call is the same as in EarClipping.
void EarClippingGear(benchmark::State& state) {
    Run(state, [](const VertexList& v) { return EarClippingPartition::ConvexPartition(v); }, Gear());
}
void ConstrainedDelaunayGear(benchmark::State& state) {
    Run(state, [](const VertexList& v) { return DelaunayPartition::ConvexPartition(v); }, Gear());
}
void EarSnipping(benchmark::State& state) {
    Run(state, [](const VertexList& v) { return SnipTriangulator::Triangulate(v); });
}

}  // namespace

// The function's name becomes the benchmark's name, so renaming one also changes what filters and
// --pair arguments must say.
BENCHMARK(EarClipping)->Unit(benchmark::kMillisecond);
BENCHMARK(Bayazit)->Unit(benchmark::kMillisecond);
BENCHMARK(SeidelTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(SeidelTrapezoids)->Unit(benchmark::kMillisecond);
BENCHMARK(ConstrainedDelaunay)->Unit(benchmark::kMillisecond);
BENCHMARK(EarSnipping)->Unit(benchmark::kMillisecond);
BENCHMARK(EarClippingGear)->Unit(benchmark::kMillisecond);
BENCHMARK(ConstrainedDelaunayGear)->Unit(benchmark::kMillisecond);
