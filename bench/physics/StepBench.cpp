// A terrain-like world stepped 600 times at 1/60 s through the layer, beside the same world built directly in
// Box2D. Terrain: a few hundred static ear-clipped pieces; 20 racers of a box and a wheel joined by a revolute
// joint and held upright (the layer's world angle joint, in raw Box2D an angular-only motor joint), each pair also
// tied by a range joint (raw: a distance joint with limits); sensors along the track with collision handlers.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/common/decomposition/EarClippingPartition.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Common;
using namespace GirderPhysics::Dynamics;
using Corbel::Framework::Vector2;

namespace {

constexpr float Dt = 1.0f / 60.0f;
constexpr int Steps = 600;
constexpr int Racers = 20;
constexpr int Sensors = 12;
const Vector2 Gravity(0, 23);

// Ground pieces: y grows downwards, the surface is a bumpy line around y = 0 over a flat base at y = 6.
std::vector<VertexList> TerrainPieces() {
    std::vector<VertexList> pieces;
    for (int segment = 0; segment < 8; ++segment) {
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

struct LayerWorld {
    PhysicsWorld world{Gravity};
    std::vector<Body*> wheels;
    int hits = 0;

    explicit LayerWorld(bool holdUpright) {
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
            if (holdUpright) {
                JointBuilder::CreateWorldAngleJoint(world, box)->Softness = -0.7f;
                JointBuilder::CreateRangeJoint(world, box, wheel, Vector2(0, -0.6f), Vector2::Zero, 0.5f, 2.0f);
            }
            wheels.push_back(wheel);
        }
        world.Step(0);
    }

    void Run() {
        for (int s = 0; s < Steps; ++s) {
            for (Body* wheel : wheels) wheel->ApplyTorque(6.0f);
            world.Step(Dt);
        }
    }
};

struct RawWorld : b2ContactListener {
    b2World world{b2Vec2(Gravity.X, Gravity.Y)};
    std::vector<b2Body*> wheels;
    int hits = 0;

    void BeginContact(b2Contact* contact) override {
        if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) ++hits;
    }

    b2Body* Box(b2BodyType type, Vector2 p, float hx, float hy, bool sensor = false) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(p.X, p.Y);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(hx, hy);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = 1;
        fixture.friction = 0.2f;
        fixture.isSensor = sensor;
        body->CreateFixture(&fixture);
        return body;
    }

    explicit RawWorld(bool holdUpright) {
        world.SetContactListener(this);
        b2BodyDef groundDef;
        b2Body* ground = world.CreateBody(&groundDef);
        for (const VertexList& piece : Pieces()) {
            b2BodyDef def;
            b2Body* body = world.CreateBody(&def);
            b2Vec2 points[b2_maxPolygonVertices];
            for (int i = 0; i < piece.Count(); ++i) points[i].Set(piece[size_t(i)].X, piece[size_t(i)].Y);
            b2PolygonShape shape;
            shape.Set(points, piece.Count());
            b2FixtureDef fixture;
            fixture.shape = &shape;
            fixture.density = 1;
            fixture.friction = 0.2f;
            body->CreateFixture(&fixture);
        }
        for (int i = 0; i < Sensors; ++i) Box(b2_staticBody, SensorAt(i), 1, 1.5f, true);
        for (int i = 0; i < Racers; ++i) {
            Vector2 p = RacerStart(i);
            b2Body* box = Box(b2_dynamicBody, p, 0.3f, 0.6f);
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(p.X, p.Y + 0.9f);
            b2Body* wheel = world.CreateBody(&def);
            b2CircleShape circle;
            circle.m_radius = 0.45f;
            b2FixtureDef fixture;
            fixture.shape = &circle;
            fixture.density = 1;
            fixture.friction = 0.9f;
            wheel->CreateFixture(&fixture);

            b2RevoluteJointDef revolute;
            revolute.Initialize(box, wheel, wheel->GetPosition());
            world.CreateJoint(&revolute);
            wheels.push_back(wheel);
            if (!holdUpright) continue;
            b2MotorJointDef motor;
            motor.Initialize(ground, box);
            motor.maxForce = 0;
            motor.maxTorque = 1e30f;
            motor.correctionFactor = 0.2f;
            world.CreateJoint(&motor);
            b2DistanceJointDef distance;
            distance.Initialize(box, wheel, box->GetWorldPoint(b2Vec2(0, -0.6f)), wheel->GetPosition());
            distance.minLength = 0.5f;
            distance.maxLength = 2.0f;
            world.CreateJoint(&distance);
        }
    }

    void Run() {
        for (int s = 0; s < Steps; ++s) {
            for (b2Body* wheel : wheels) wheel->ApplyTorque(6.0f, true);
            world.Step(Dt, Settings::VelocityIterations, Settings::PositionIterations);
        }
    }
};

// Argument 0: racers joined by their revolute joints only, the same engine world on both sides.
// Argument 1: racers also held upright and tied; raw Box2D uses its nearest joints for those.
template <typename World>
void Stepping(benchmark::State& state) {
    int hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>(state.range(0) != 0);
        state.ResumeTiming();
        world->Run();
        state.PauseTiming();
        hits = world->hits;
        world.reset();
        state.ResumeTiming();
    }
    state.counters["pieces"] = double(Pieces().size());
    state.counters["sensor_hits"] = hits;
}

void LayerStep(benchmark::State& state) { Stepping<LayerWorld>(state); }
void RawBox2DStep(benchmark::State& state) { Stepping<RawWorld>(state); }

// The machine is shared: compare the fastest of several repetitions.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(RawBox2DStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(8)->ComputeStatistics("min", Fastest);
BENCHMARK(LayerStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(8)->ComputeStatistics("min", Fastest);

}  // namespace
