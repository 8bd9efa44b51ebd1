// Every convex decomposer on one 500-vertex strip of ground, beside ear clipping, the decomposition the
// level system uses. Then the texture outliner on square images of a disc with a hole, each with specks of
// 2 by 1 and 2 by 2 pixels all over the clear area beside the same image without them: the time grows with
// the image, and the specks add no more than their share of the pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "physics/common/TextureOutliner.h"
#include "physics/common/decomposition/BayazitPartition.h"
#include "physics/common/decomposition/DelaunayPartition.h"
#include "physics/common/decomposition/EarClippingPartition.h"
#include "physics/common/decomposition/SeidelPartition.h"
#include "physics/common/decomposition/SnipTriangulator.h"
#include "tests/physics/decomposition/Outlines.h"

using namespace GirderPhysics::Common;
using namespace GirderPhysics::Common::Decomposition;

namespace {

const VertexList& Terrain() {
    static const VertexList outline = GeometryTests::TerrainOutline(500);
    return outline;
}

template <typename Decompose>
void Run(benchmark::State& state, Decompose decompose) {
    size_t pieces = 0;
    for (auto _ : state) {
        auto result = decompose(Terrain());
        pieces = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["pieces"] = double(pieces);
}

void EarClipping(benchmark::State& state) {
    Run(state, [](const VertexList& v) { return EarClippingPartition::ConvexPartition(v); });
}
void Bayazit(benchmark::State& state) {
    Run(state, [](const VertexList& v) {
        VertexList copy = v;
        return BayazitPartition::ConvexPartition(copy);
    });
}
void SeidelTriangles(benchmark::State& state) {
    Run(state, [](const VertexList& v) { return SeidelPartition::ConvexPartition(v, 0.001f, 1); });
}
void SeidelTrapezoids(benchmark::State& state) {
    Run(state, [](const VertexList& v) { return SeidelPartition::TrapezoidPartition(v, 0.001f, 1); });
}
void ConstrainedDelaunay(benchmark::State& state) {
    Run(state, [](const VertexList& v) { return DelaunayPartition::ConvexPartition(v); });
}
void EarSnipping(benchmark::State& state) {
    Run(state, [](const VertexList& v) { return SnipTriangulator::Triangulate(v); });
}

// A disc of radius 0.35 of the side with a hole of radius 0.1 at its centre; with specks, one every 16
// pixels each way in the clear area (the first at the top left, first in scan order), alternately 2 by 1
// and 2 by 2.
std::vector<uint32_t> DiscImage(int side, bool specks) {
    std::vector<uint32_t> pixels(size_t(side) * size_t(side), 0x00FFFFFFu);
    const float c = side / 2.0f, outer = 0.35f * side, inner = 0.1f * side;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            float dx = x + 0.5f - c, dy = y + 0.5f - c, d2 = dx * dx + dy * dy;
            if (d2 <= outer * outer && d2 >= inner * inner) pixels[size_t(x) + size_t(y) * size_t(side)] = 0xFF808080u;
        }
    if (!specks) return pixels;
    const float clear = outer + 4;
    for (int y = 0; y + 2 < side; y += 16)
        for (int x = 0; x + 2 < side; x += 16) {
            float dx = x + 1 - c, dy = y + 1 - c;
            if (dx * dx + dy * dy <= clear * clear) continue;
            int rows = (x / 16 + y / 16) % 2 ? 2 : 1;
            for (int j = 0; j < rows; ++j)
                for (int i = 0; i < 2; ++i) pixels[size_t(x + i) + size_t(y + j) * size_t(side)] = 0xFF808080u;
        }
    return pixels;
}

void Outline(benchmark::State& state, bool specks) {
    const int side = int(state.range(0));
    const std::vector<uint32_t> image = DiscImage(side, specks);
    size_t outlines = 0;
    for (auto _ : state) {
        TextureOutliner outliner(image, side, {}, {}, true, true);
        auto result = outliner.DetectVertices();
        outlines = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["outlines"] = double(outlines);
    state.counters["pixels"] = double(side) * side;
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}
void OutlinerWithSpecks(benchmark::State& state) { Outline(state, true); }
void OutlinerWithoutSpecks(benchmark::State& state) { Outline(state, false); }

}  // namespace

BENCHMARK(EarClipping)->Unit(benchmark::kMillisecond);
BENCHMARK(Bayazit)->Unit(benchmark::kMillisecond);
BENCHMARK(SeidelTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(SeidelTrapezoids)->Unit(benchmark::kMillisecond);
BENCHMARK(ConstrainedDelaunay)->Unit(benchmark::kMillisecond);
BENCHMARK(EarSnipping)->Unit(benchmark::kMillisecond);
BENCHMARK(OutlinerWithoutSpecks)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(OutlinerWithSpecks)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
