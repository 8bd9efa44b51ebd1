// The physics layer beside raw Box2D on identical work, and the cost of the layer's own joints.
//
// Stepping: a terrain-like world stepped 600 times at 1/60 s, built through the layer and directly in Box2D with the
// same bodies, shapes, joints and order. Terrain: a course as long as a race's, of some 3,500 static ear-clipped
// pieces, most of which no racer comes near; 20 racers of a box and a driven wheel joined by a revolute joint at
// its start; sensors along the track with collision handlers. Before timing, both worlds are stepped once and must
// end identically (sensor hits and every racer's place), else the benchmark reports an error.
//
// Custom joints: the joints Box2D lacks are solved by the layer around the engine's step, so they have no raw
// counterpart. Each iteration steps a world with 200 such joints and the same world without them; the reported
// time is the difference, and ns_per_joint_step is that difference per joint and step.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "physics/collision/shapes/Shapes.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/common/decomposition/EarClippingPartition.h"
#include "bench/physics/PairedStepping.h"

namespace {

using Corbel::Framework::Vector2;
using GirderPhysics::Settings;
using GirderPhysics::Common::BodyBuilder;
using GirderPhysics::Common::JointBuilder;
using GirderPhysics::Common::PhysicsWorld;
using GirderPhysics::Common::VertexList;
using GirderPhysics::Dynamics::Body;
using GirderPhysics::Dynamics::BodyType;
using GirderPhysics::Dynamics::Fixture;
namespace Collision = GirderPhysics::Collision;
namespace Contacts = GirderPhysics::Dynamics::Contacts;
namespace Decomposition = GirderPhysics::Common::Decomposition;

constexpr float Dt = 1.0f / 60.0f;
constexpr int Steps = 600;
constexpr int Racers = 20;
constexpr int Sensors = 12;
// Of 40 units each, 37 pieces or so.
constexpr int Segments = 95;
const Vector2 Gravity(0, 23);

// Ground pieces: y grows downwards, the surface is a bumpy line around y = 0 over a flat base at y = 6.
std::vector<VertexList> TerrainPieces() {
    std::vector<VertexList> pieces;
    for (int segment = 0; segment < Segments; ++segment) {
        float x0 = segment * 40.0f;
        VertexList outline;
        outline.Add(Vector2(x0, 6));
        for (int i = 0; i <= 80; ++i) {
            float x = x0 + i * 0.5f;
            float y = 1.2f * std::sin(x * 0.31f) + 0.4f * std::sin(x * 1.7f);
            if (i % 16 < 3) y = 0.5f;
            outline.Add(Vector2(x, y));
        }
        outline.Add(Vector2(x0 + 40, 6));
        for (VertexList& piece : Decomposition::EarClippingPartition::ConvexPartition(outline))
            pieces.push_back(std::move(piece));
    }
    return pieces;
}

const std::vector<VertexList>& Pieces() {
    static const std::vector<VertexList> pieces = TerrainPieces();
    return pieces;
}

Vector2 RacerStart(int i) { return Vector2(4.0f + i * 15.0f, -4.0f); }
Vector2 SensorAt(int i) { return Vector2(10.0f + i * 25.0f, -1.5f); }

// What a run leaves behind, to check that the two worlds did the same work.
struct Outcome {
    int hits = 0;
    std::vector<b2Vec2> places;
    bool operator==(const Outcome& other) const {
        return hits == other.hits && std::equal(places.begin(), places.end(), other.places.begin(), other.places.end(),
                                                [](b2Vec2 a, b2Vec2 b) { return a.x == b.x && a.y == b.y; });
    }
};

struct LayerWorld {
    PhysicsWorld world{Gravity};
    std::vector<Body*> wheels;
    int hits = 0;

    LayerWorld() {
        for (const VertexList& piece : Pieces()) BodyBuilder::CreatePolygon(world, piece, 1);
        for (int i = 0; i < Sensors; ++i) {
            Body* sensor = BodyBuilder::CreateRectangleAt(world, 2, 3, 1, SensorAt(i));
            sensor->SetIsSensor(true);
            sensor->AddCollisionBegan([this](Fixture*, Fixture*, Contacts::Contact*) { return ++hits, true; });
        }
        for (int i = 0; i < Racers; ++i) {
            Vector2 p = RacerStart(i);
            Body* box = BodyBuilder::CreateRectangleAt(world, 0.6f, 1.2f, 1, p);
            Body* wheel = BodyBuilder::CreateCircleAt(world, 0.45f, 1, p + Vector2(0, 0.9f));
            box->SetBodyType(BodyType::Dynamic);
            wheel->SetBodyType(BodyType::Dynamic);
            wheel->SetFriction(0.9f);
            JointBuilder::CreateRevoluteJoint(world, box, wheel, Vector2::Zero);
            wheels.push_back(wheel);
        }
        world.Step(0);
    }

    // Out of line, so that a profiler can count the stepping alone (valgrind --toggle-collect).
    [[gnu::noinline]] void Run() {
        for (int s = 0; s < Steps; ++s) {
            for (Body* wheel : wheels) wheel->ApplyTorque(6.0f);
            world.Step(Dt);
        }
    }

    Outcome Result() const {
        Outcome o{hits, {}};
        for (Body* wheel : wheels) o.places.emplace_back(wheel->Position().X, wheel->Position().Y);
        return o;
    }
};

struct RawWorld : b2ContactListener {
    b2World world{b2Vec2(Gravity.X, Gravity.Y)};
    std::vector<b2Body*> wheels;
    int hits = 0;

    void BeginContact(b2Contact* contact) override {
        if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) ++hits;
    }

    b2Body* Add(b2BodyType type, Vector2 p, const b2Shape& shape, float friction, bool sensor = false) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(p.X, p.Y);
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = 1;
        fixture.friction = friction;
        fixture.isSensor = sensor;
        body->CreateFixture(&fixture);
        return body;
    }

    // The same polygon the layer makes of an outline, vertex order included.
    static b2PolygonShape Polygon(const VertexList& outline) {
        return static_cast<const b2PolygonShape&>(Collision::Shapes::PolygonShape(outline, 1).Engine());
    }

    RawWorld() {
        world.SetContactListener(this);
        // The layer's world holds a ground body for world-anchored joints; it is the first body here too.
        b2BodyDef groundDef;
        world.CreateBody(&groundDef);
        for (const VertexList& piece : Pieces()) Add(b2_staticBody, Vector2::Zero, Polygon(piece), 0.2f);
        b2PolygonShape sensorBox;
        sensorBox.SetAsBox(1, 1.5f);
        for (int i = 0; i < Sensors; ++i) Add(b2_staticBody, SensorAt(i), sensorBox, 0.2f, true);
        b2PolygonShape box;
        box.SetAsBox(0.3f, 0.6f);
        b2CircleShape circle;
        circle.m_radius = 0.45f;
        for (int i = 0; i < Racers; ++i) {
            Vector2 p = RacerStart(i);
            b2Body* body = Add(b2_dynamicBody, p, box, 0.2f);
            b2Body* wheel = Add(b2_dynamicBody, p + Vector2(0, 0.9f), circle, 0.9f);
            b2RevoluteJointDef revolute;
            revolute.Initialize(body, wheel, wheel->GetPosition());
            world.CreateJoint(&revolute);
            wheels.push_back(wheel);
        }
    }

    [[gnu::noinline]] void Run() {
        for (int s = 0; s < Steps; ++s) {
            for (b2Body* wheel : wheels) wheel->ApplyTorque(6.0f, true);
            world.Step(Dt, Settings::VelocityIterations, Settings::PositionIterations);
        }
    }

    Outcome Result() const {
        Outcome o{hits, {}};
        for (b2Body* wheel : wheels) o.places.push_back(wheel->GetPosition());
        return o;
    }
};

template <typename World>
void Stepping(benchmark::State& state) {
    int hits = 0;
    PhysicsBench::Stepping<World, LayerWorld, RawWorld>(state, [&](const World& world) { hits = world.hits; });
    state.counters["pieces"] = double(Pieces().size());
    state.counters["sensor_hits"] = hits;
}

void LayerStep(benchmark::State& state) { Stepping<LayerWorld>(state); }
void RawBox2DStep(benchmark::State& state) { Stepping<RawWorld>(state); }

// Bodies spaced apart so that they never touch: each hangs from a static anchor by a range joint held at its
// maximum, or is turned towards a target by an angle joint. Without joints the same bodies fall and spin freely.
enum class Kind { WorldAngle = 0, RelativeAngle = 1, Range = 2 };
constexpr int Joints = 200;
constexpr int JointSteps = 300;

struct JointWorld {
    PhysicsWorld world{Vector2(0, 10)};

    JointWorld(Kind kind, bool withJoints) {
        for (int i = 0; i < Joints; ++i) {
            Vector2 p(float(i % 20) * 4.0f, float(i / 20) * 4.0f);
            Body* body = BodyBuilder::CreateCircleAt(world, 0.5f, 1, p + Vector2(0, 2));
            body->SetBodyType(BodyType::Dynamic);
            body->SetRotation(1.0f);
            body->SetSleepingAllowed(false);
            if (!withJoints) continue;
            if (kind == Kind::WorldAngle) {
                JointBuilder::CreateWorldAngleJoint(world, body);
            } else if (kind == Kind::RelativeAngle) {
                Body* partner = BodyBuilder::CreateCircleAt(world, 0.5f, 1, p + Vector2(2, 2));
                partner->SetBodyType(BodyType::Dynamic);
                JointBuilder::CreateRelativeAngleJoint(world, partner, body);
            } else {
                Body* anchor = BodyBuilder::CreateBodyAt(world, p);
                JointBuilder::CreateRangeJoint(world, anchor, body, Vector2::Zero, Vector2::Zero, 0.5f, 1.5f);
            }
        }
        // The relative angle joint's partners, for the world without joints too.
        if (kind == Kind::RelativeAngle && !withJoints)
            for (int i = 0; i < Joints; ++i) {
                Vector2 p(float(i % 20) * 4.0f + 2, float(i / 20) * 4.0f + 2);
                BodyBuilder::CreateCircleAt(world, 0.5f, 1, p)->SetBodyType(BodyType::Dynamic);
            }
        world.Step(0);
    }

    double Run() {
        auto start = std::chrono::steady_clock::now();
        for (int s = 0; s < JointSteps; ++s) world.Step(Dt);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

void LayerCustomJoints(benchmark::State& state) {
    Kind kind = Kind(state.range(0));
    double extra = 0;
    for (auto _ : state) {
        JointWorld with(kind, true);
        JointWorld without(kind, false);
        double cost = with.Run() - without.Run();
        extra += cost;
        state.SetIterationTime(std::max(cost, 0.0));
    }
    double perJointStep = extra / double(state.iterations()) / double(Joints) / double(JointSteps);
    state.counters["ns_per_joint_step"] = perJointStep * 1e9;
    state.SetLabel(kind == Kind::WorldAngle ? "world angle" : kind == Kind::RelativeAngle ? "relative angle" : "range");
}

// Repetitions come from the command line (--benchmark_repetitions); with several, compare the fastest, as the
// machine is shared.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(RawBox2DStep)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(LayerStep)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(LayerCustomJoints)
    ->Arg(int(Kind::WorldAngle))
    ->Arg(int(Kind::RelativeAngle))
    ->Arg(int(Kind::Range))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

}  // namespace
