// Removing bodies from a world of N dynamic boxes that has stepped once: all of them by Clear (also with every two
// joined), and every second one,
// in the order made, queued by RemoveBody and taken out by one step of dt 0; beside raw Box2D destroying the same
// bodies. Every run removes 16,000 bodies in all: from 16,000 / N worlds of N, so that the figures of two sizes are
// a body's cost at each. A body should cost the same however many the world holds. The worlds are made and dropped
// outside the timing.
//
// A world that has never stepped is no measure: the engine's broad phase then still lists every new box as moved,
// and destroying each one looks along that list.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "physics/common/BodyBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace BodyRemovalBench {

using Corbel::Framework::Vector2;
using GirderPhysics::Common::BodyBuilder;
using GirderPhysics::Common::JointBuilder;
using GirderPhysics::Dynamics::Body;
using GirderPhysics::Dynamics::BodyType;
using GirderPhysics::Dynamics::PhysicsWorld;

constexpr int BodiesARun = 16000;
constexpr float Dt = 1.0f / 60.0f;

// Rows of 200 boxes, 2 apart: none touches another.
Vector2 BoxAt(int i) { return Vector2(2.0f * float(i % 200), 2.0f * float(i / 200)); }

// Joined: every two by a distance joint.
std::unique_ptr<PhysicsWorld> Boxes(int n, bool joined) {
    auto world = std::make_unique<PhysicsWorld>(Vector2(0, 10));
    Body* previous = nullptr;
    for (int i = 0; i < n; ++i) {
        Body* box = BodyBuilder::CreateRectangleAt(*world, 1, 1, 1, BoxAt(i));
        box->SetBodyType(BodyType::Dynamic);
        if (joined && i % 2 == 1) JointBuilder::CreateDistanceJoint(*world, previous, box, Vector2(0, 0), Vector2(0, 0));
        previous = box;
    }
    world->Step(Dt);
    return world;
}

void Report(benchmark::State& state, int n, int removedARun) {
    state.counters["bodies"] = double(n);
    state.counters["per_body"] = benchmark::Counter(
        double(removedARun), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Times the removal from each of the run's worlds; the worlds are made and dropped outside the timing.
template <typename Remove>
void Run(benchmark::State& state, Remove remove, int removedAWorld, bool joined = false) {
    const int n = int(state.range(0));
    const int rounds = BodiesARun / n;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<PhysicsWorld>> worlds;
        for (int r = 0; r < rounds; ++r) worlds.push_back(Boxes(n, joined));
        state.ResumeTiming();
        for (auto& world : worlds) remove(*world);
        state.PauseTiming();
        for (auto& world : worlds)
            if (int(world->BodyList().size()) != n - removedAWorld) state.SkipWithError("bodies were left");
        worlds.clear();
        state.ResumeTiming();
    }
    Report(state, n, rounds * removedAWorld);
}

void WorldClear(benchmark::State& state) {
    Run(state, [](PhysicsWorld& world) { world.Clear(); }, int(state.range(0)));
}

void JoinedWorldClear(benchmark::State& state) {
    Run(state, [](PhysicsWorld& world) { world.Clear(); }, int(state.range(0)), true);
}

void RemoveEveryOtherBody(benchmark::State& state) {
    Run(state,
        [](PhysicsWorld& world) {
            const std::vector<Body*> bodies = world.BodyList();
            for (size_t i = 0; i < bodies.size(); i += 2) world.RemoveBody(bodies[i]);
            world.Step(0);
        },
        int(state.range(0)) / 2);
}

void RawBox2DDestroyBodies(benchmark::State& state) {
    const int n = int(state.range(0));
    const int rounds = BodiesARun / n;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<b2World>> worlds;
        std::vector<std::vector<b2Body*>> bodies(static_cast<size_t>(rounds));
        for (int r = 0; r < rounds; ++r) {
            worlds.push_back(std::make_unique<b2World>(b2Vec2(0, 10)));
            for (int i = 0; i < n; ++i) {
                b2BodyDef def;
                def.type = b2_dynamicBody;
                const Vector2 at = BoxAt(i);
                def.position.Set(at.X, at.Y);
                b2Body* body = worlds.back()->CreateBody(&def);
                b2PolygonShape box;
                box.SetAsBox(0.5f, 0.5f);
                body->CreateFixture(&box, 1.0f);
                bodies[size_t(r)].push_back(body);
            }
            worlds.back()->Step(Dt, 8, 3);
        }
        state.ResumeTiming();
        for (int r = 0; r < rounds; ++r)
            for (b2Body* body : bodies[size_t(r)]) worlds[size_t(r)]->DestroyBody(body);
        state.PauseTiming();
        for (auto& world : worlds)
            if (world->GetBodyCount() != 0) state.SkipWithError("bodies were left");
        worlds.clear();
        state.ResumeTiming();
    }
    Report(state, n, rounds * n);
}

BENCHMARK(WorldClear)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(JoinedWorldClear)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(RemoveEveryOtherBody)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(RawBox2DDestroyBodies)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace BodyRemovalBench
