// The physics layer beside raw Box2D on a pile: 500 boxes in a block of 20 columns, each row a little to the side
// of the one below, dropped onto a floor, where they topple into a pile that keeps its contacts busy; stepped 600
// times at 1/60 s. Built through the layer and directly in Box2D with the same bodies, shapes and order; both must
// leave every body in the same place.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <vector>

#include "physics/common/BodyBuilder.h"
#include "bench/physics/PairedStepping.h"

namespace PileBench {

using Corbel::Framework::Vector2;
using GirderPhysics::Common::BodyBuilder;
using GirderPhysics::Common::PhysicsWorld;
using GirderPhysics::Dynamics::Body;
using GirderPhysics::Dynamics::BodyType;

constexpr float Dt = 1.0f / 60.0f;
constexpr int Steps = 600;
constexpr int Boxes = 500, Columns = 20;
const Vector2 Gravity(0, 10);
// The floor's top lies at y = 0 (y grows downwards); boxes of 1 by 1 start 1.2 apart, from 2 units up.
const Vector2 FloorAt(12, 0.5f);
constexpr float FloorWidth = 60, FloorHeight = 1;

Vector2 BoxAt(int i) {
    const int row = i / Columns;
    return Vector2(1.2f * float(i % Columns) + 0.3f * float(row % 3), -2.0f - 1.2f * float(row));
}

using PhysicsBench::Places;
using PhysicsBench::PlacesOf;

struct LayerWorld {
    PhysicsWorld world{Gravity};
    std::vector<Body*> bodies;

    LayerWorld() {
        BodyBuilder::CreateRectangleAt(world, FloorWidth, FloorHeight, 1, FloorAt);
        for (int i = 0; i < Boxes; ++i) {
            Body* box = BodyBuilder::CreateRectangleAt(world, 1, 1, 1, BoxAt(i));
            box->SetBodyType(BodyType::Dynamic);
            bodies.push_back(box);
        }
        world.Step(0);
    }

    // Out of line, so that a profiler can count the stepping alone (valgrind --toggle-collect).
    [[gnu::noinline]] void Run() { PhysicsBench::StepTimes(world, Steps, Dt); }

    Places Result() const { return PlacesOf(bodies); }
};

struct RawWorld {
    b2World world{b2Vec2(Gravity.X, Gravity.Y)};
    std::vector<b2Body*> bodies;

    RawWorld() {
        // The layer's world holds a ground body for world-anchored joints; it is the first body here too.
        b2BodyDef groundDef;
        world.CreateBody(&groundDef);
        PhysicsBench::AddRawBody(world, b2_staticBody, b2Vec2(FloorAt.X, FloorAt.Y), FloorWidth, FloorHeight, 1);
        for (int i = 0; i < Boxes; ++i) {
            const Vector2 at = BoxAt(i);
            bodies.push_back(PhysicsBench::AddRawBody(world, b2_dynamicBody, b2Vec2(at.X, at.Y), 1, 1, 1));
        }
    }

    [[gnu::noinline]] void Run() { PhysicsBench::StepTimes(world, Steps, Dt); }

    Places Result() const { return PlacesOf(bodies); }
};

template <typename World>
void Stepping(benchmark::State& state) {
    PhysicsBench::Stepping<World, LayerWorld, RawWorld>(state, [](const World&) {});
    state.counters["boxes"] = Boxes;
}

void LayerPileStep(benchmark::State& state) { Stepping<LayerWorld>(state); }
void RawBox2DPileStep(benchmark::State& state) { Stepping<RawWorld>(state); }

BENCHMARK(RawBox2DPileStep)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerPileStep)->Unit(benchmark::kMillisecond);

}  // namespace PileBench
