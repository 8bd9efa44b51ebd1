// The texture outliner, multipart and hole detection on. Square images of a disc with a hole, each with
// specks of 2 by 1 and 2 by 2 pixels all over the clear area beside the same image without them: the time
// grows with the image, and the specks add no more than their share of the pixels. Then solid bands 4
// pixels high, whose outline is two straight edges as long as the band, beside solid squares of the same
// pixel count, whose outline is short: the bands cost more a pixel than the squares, for their walk, but the
// same a pixel at either length. Last, images of many regions and many holes beside the disc: 3 by 3 dots
// 3 pixels apart, pixels solid at random one in two, and a solid square with 3 by 3 holes 3 pixels apart;
// each costs about the same a pixel at every size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "physics/common/TextureOutliner.h"

using GirderPhysics::Common::DetectedOutline;
using GirderPhysics::Common::TextureOutliner;

namespace {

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

// Every pixel solid.
void Solid(benchmark::State& state, int width, int height) {
    const std::vector<uint32_t> image(size_t(width) * size_t(height), 0xFF808080u);
    size_t vertices = 0;
    for (auto _ : state) {
        TextureOutliner outliner(image, width, {}, {}, true, true);
        auto result = outliner.DetectVertices();
        vertices = result.front().size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["vertices"] = double(vertices);
    state.counters["pixels"] = double(width) * height;
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
// Argument: the square's side; the band beside it is 4 high and has the same pixels.
void OutlinerSquare(benchmark::State& state) { Solid(state, int(state.range(0)), int(state.range(0))); }
void OutlinerBand(benchmark::State& state) {
    Solid(state, int(state.range(0) * state.range(0) / 4), 4);
}

// Many regions or many holes on a square image of the given side.
std::vector<uint32_t> Pattern(int side, int kind) {
    std::vector<uint32_t> pixels(size_t(side) * size_t(side), 0x00FFFFFFu);
    uint32_t random = 12345;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            bool solid = false;
            if (kind == 0) {
                solid = x % 6 < 3 && y % 6 < 3;
            } else if (kind == 1) {
                random = random * 1664525u + 1013904223u;
                solid = random >> 31;
            } else {
                const bool inside = x >= 2 && y >= 2 && x < side - 2 && y < side - 2;
                solid = inside && !(x >= 5 && y >= 5 && x < side - 5 && y < side - 5 && (x - 5) % 6 < 3 && (y - 5) % 6 < 3);
            }
            if (solid) pixels[size_t(x) + size_t(y) * size_t(side)] = 0xFF808080u;
        }
    return pixels;
}

void Many(benchmark::State& state, int kind) {
    const int side = int(state.range(0));
    const std::vector<uint32_t> image = Pattern(side, kind);
    size_t outlines = 0, vertices = 0;
    for (auto _ : state) {
        TextureOutliner outliner(image, side, {}, {}, true, true);
        auto result = outliner.DetectVertices();
        outlines = result.size();
        vertices = 0;
        for (const DetectedOutline& o : result) vertices += o.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["outlines"] = double(outlines);
    state.counters["vertices"] = double(vertices);
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}
void OutlinerDots(benchmark::State& state) { Many(state, 0); }
void OutlinerNoise(benchmark::State& state) { Many(state, 1); }
void OutlinerHoles(benchmark::State& state) { Many(state, 2); }

}  // namespace

BENCHMARK(OutlinerWithoutSpecks)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(OutlinerWithSpecks)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(OutlinerSquare)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(OutlinerBand)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(OutlinerDots)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(OutlinerNoise)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(OutlinerHoles)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
