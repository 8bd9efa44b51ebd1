#pragma once
// A world built through the physics layer and the same world built directly in Box2D, timed stepping: before
// either is timed, both are stepped once and must end alike, else the benchmark reports an error.
#include <benchmark/benchmark.h>

#include <memory>

namespace PhysicsBench {

// Layer and Raw each build the world when made, step it with Run() and describe where it ended with Result().
template <typename Layer, typename Raw>
bool SameWork() {
    static const bool same = [] {
        Layer layer;
        Raw raw;
        layer.Run();
        raw.Run();
        return layer.Result() == raw.Result();
    }();
    return same;
}

// Times World's Run() (Layer or Raw), each world built and dropped outside the timing; note sees every world
// stepped.
template <typename World, typename Layer, typename Raw, typename Note>
void Stepping(benchmark::State& state, Note note) {
    if (!SameWork<Layer, Raw>()) {
        state.SkipWithError("the layer and raw Box2D worlds diverged");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        state.ResumeTiming();
        world->Run();
        state.PauseTiming();
        note(*world);
        world.reset();
        state.ResumeTiming();
    }
}

}  // namespace PhysicsBench
