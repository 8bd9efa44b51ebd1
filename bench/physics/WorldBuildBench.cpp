// Building a world: N static boxes made through the layer's body builder and taken into the world by one step of
// dt 0, beside raw Box2D making the same bodies with the same boxes. The argument is N; a body should cost the
// same however many there are. Both worlds are dropped outside the timing.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>

#include "physics/common/BodyBuilder.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace WorldBuildBench {

using Corbel::Framework::Vector2;
using GirderPhysics::Common::BodyBuilder;
using GirderPhysics::Dynamics::PhysicsWorld;

const Vector2 Gravity(0, 10);
constexpr float Side = 1.0f;

// Rows of 200 boxes, 2 apart: none touches another.
Vector2 BoxAt(int i) { return Vector2(2.0f * float(i % 200), 2.0f * float(i / 200)); }

void Built(benchmark::State& state, int bodies, int expected) {
    if (bodies != expected) state.SkipWithError("the world does not hold every box");
    state.counters["bodies"] = double(expected);
}

void LayerWorldBuild(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        auto world = std::make_unique<PhysicsWorld>(Gravity);
        for (int i = 0; i < n; ++i) BodyBuilder::CreateRectangleAt(*world, Side, Side, 1.0f, BoxAt(i));
        world->Step(0);
        state.PauseTiming();
        Built(state, int(world->BodyList().size()), n);
        world.reset();
        state.ResumeTiming();
    }
}

void RawBox2DWorldBuild(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        auto world = std::make_unique<b2World>(b2Vec2(Gravity.X, Gravity.Y));
        // The layer's world holds a ground body for world-anchored joints.
        b2BodyDef groundDef;
        world->CreateBody(&groundDef);
        for (int i = 0; i < n; ++i) {
            b2BodyDef def;
            const Vector2 at = BoxAt(i);
            def.position.Set(at.X, at.Y);
            b2Body* body = world->CreateBody(&def);
            b2PolygonShape box;
            box.SetAsBox(Side / 2, Side / 2);
            body->CreateFixture(&box, 1.0f);
        }
        state.PauseTiming();
        Built(state, world->GetBodyCount() - 1, n);
        world.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(LayerWorldBuild)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(RawBox2DWorldBuild)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(32000)->Unit(benchmark::kMillisecond);

}  // namespace WorldBuildBench
