#pragma once
// A world built through the physics layer and the same world built directly in Box2D, timed stepping: before
// either is timed, both are stepped once and must end alike, else the benchmark reports an error.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "physics/Settings.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace PhysicsBench {

// Every body's place, in the order made.
using Places = std::vector<b2Vec2>;

inline Places PlacesOf(const std::vector<GirderPhysics::Dynamics::Body*>& bodies) {
    Places places;
    for (const GirderPhysics::Dynamics::Body* body : bodies) places.emplace_back(body->Position().X, body->Position().Y);
    return places;
}

inline Places PlacesOf(const std::vector<b2Body*>& bodies) {
    Places places;
    for (const b2Body* body : bodies) places.push_back(body->GetPosition());
    return places;
}

// Steps the world through the layer, or directly in Box2D with the layer's iterations.
inline void StepTimes(GirderPhysics::Dynamics::PhysicsWorld& world, int steps, float dt) {
    for (int s = 0; s < steps; ++s) world.Step(dt);
}

inline void StepTimes(b2World& world, int steps, float dt) {
    for (int s = 0; s < steps; ++s)
        world.Step(dt, GirderPhysics::Settings::VelocityIterations, GirderPhysics::Settings::PositionIterations);
}

// A body made directly in Box2D as the layer's builders make it: with a box of width by height, or (height 0) a
// circle of radius width, or (width 0) no fixture; the layer's default friction.
inline b2Body* AddRawBody(b2World& world, b2BodyType type, b2Vec2 at, float width, float height, float density,
                          bool awake = true) {
    b2BodyDef def;
    def.type = type;
    def.position = at;
    def.awake = awake;
    b2Body* body = world.CreateBody(&def);
    if (width <= 0) return body;
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef fixture;
    if (height > 0) {
        box.SetAsBox(width / 2, height / 2);
        fixture.shape = &box;
    } else {
        circle.m_radius = width;
        fixture.shape = &circle;
    }
    fixture.density = density;
    fixture.friction = 0.2f;
    body->CreateFixture(&fixture);
    return body;
}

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
