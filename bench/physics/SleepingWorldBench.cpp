// The physics layer beside raw Box2D on a world that mostly sleeps: 3,000 boxes stacked edge to edge in a block on
// a floor, all made asleep, and 20 boxes dropped from different heights beside the block onto the floor, where
// they come to rest and fall asleep too; stepped 600 times at 1/60 s. Built through the layer and directly in
// Box2D with the same bodies, shapes and order; both must leave every body in the same place.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <vector>

#include "physics/common/BodyBuilder.h"
#include "bench/physics/PairedStepping.h"

namespace SleepingWorldBench {

using Corbel::Framework::Vector2;
using GirderPhysics::Common::BodyBuilder;
using GirderPhysics::Common::PhysicsWorld;
using GirderPhysics::Dynamics::Body;
using GirderPhysics::Dynamics::BodyType;

constexpr float Dt = 1.0f / 60.0f;
constexpr int Steps = 600;
constexpr int Columns = 100, Rows = 30;
constexpr int Drops = 20;
const Vector2 Gravity(0, 10);
// The floor's top lies at y = 0; boxes of 1 by 1 stand on it in columns one unit apart (y grows downwards).
const Vector2 FloorAt(75, 0.5f);
constexpr float FloorWidth = 160, FloorHeight = 1;

Vector2 SleeperAt(int i) { return Vector2(0.5f + float(i % Columns), -0.5f - float(i / Columns)); }
// Beside the block, two apart, from 2 to 40 units up.
Vector2 DropAt(int i) { return Vector2(float(Columns) + 2.0f + 2.0f * float(i), -2.0f - 2.0f * float(i)); }

using PhysicsBench::Places;
using PhysicsBench::PlacesOf;

struct LayerWorld {
    PhysicsWorld world{Gravity};
    std::vector<Body*> bodies;

    LayerWorld() {
        BodyBuilder::CreateRectangleAt(world, FloorWidth, FloorHeight, 1, FloorAt);
        for (int i = 0; i < Columns * Rows; ++i) {
            Body* box = BodyBuilder::CreateRectangleAt(world, 1, 1, 1, SleeperAt(i));
            box->SetBodyType(BodyType::Dynamic);
            box->SetAwake(false);
            bodies.push_back(box);
        }
        for (int i = 0; i < Drops; ++i) {
            Body* box = BodyBuilder::CreateRectangleAt(world, 1, 1, 1, DropAt(i));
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

    b2Body* Add(b2BodyType type, Vector2 p, float width, float height, bool awake) {
        return PhysicsBench::AddRawBody(world, type, b2Vec2(p.X, p.Y), width, height, 1, awake);
    }

    RawWorld() {
        // The layer's world holds a ground body for world-anchored joints; it is the first body here too.
        b2BodyDef groundDef;
        world.CreateBody(&groundDef);
        Add(b2_staticBody, FloorAt, FloorWidth, FloorHeight, true);
        for (int i = 0; i < Columns * Rows; ++i) bodies.push_back(Add(b2_dynamicBody, SleeperAt(i), 1, 1, false));
        for (int i = 0; i < Drops; ++i) bodies.push_back(Add(b2_dynamicBody, DropAt(i), 1, 1, true));
    }

    [[gnu::noinline]] void Run() { PhysicsBench::StepTimes(world, Steps, Dt); }

    Places Result() const { return PlacesOf(bodies); }
};

template <typename World>
void Stepping(benchmark::State& state) {
    PhysicsBench::Stepping<World, LayerWorld, RawWorld>(state, [](const World&) {});
    state.counters["sleeping"] = Columns * Rows;
}

void LayerSleepingStep(benchmark::State& state) { Stepping<LayerWorld>(state); }
void RawBox2DSleepingStep(benchmark::State& state) { Stepping<RawWorld>(state); }

BENCHMARK(RawBox2DSleepingStep)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerSleepingStep)->Unit(benchmark::kMillisecond);

}  // namespace SleepingWorldBench
