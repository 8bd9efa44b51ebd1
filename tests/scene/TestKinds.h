/*
 * Supplies a minimal level object, with a body, a sprite and a property, and a layer that
 * registers it as its one kind. The layer holds a prototype, whose CreateAt makes the objects
 * placed in a level. Counters on the object let a test see hits and updates.
 */
#pragma once
// A level object kind for the tests and the object layer that registers it.
#include <memory>
#include <string>

#include "framework/graphics/Texture2D.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "scene/Objects/ObjectLayer.h"

namespace SceneTest {

using Corbel::Framework::Vector2;
using GirderPhysics::Dynamics::PhysicsWorld;
using Quenby::Objects::LevelObject;
using Quenby::Objects::ObjectLayer;

// A round pick-up: a static circle with a 40 x 40 sprite and one default property.
class Coin : public LevelObject {
public:
    Coin(PhysicsWorld* world, Vector2 sim) : LevelObject(world, sim) {
        tag = std::make_shared<Quenby::Physics::BodyTag>("coin", 1.0f, 0);
        body = GirderPhysics::Common::BodyBuilder::CreateBodyAt(*world, sim);
        GirderPhysics::Common::FixtureBuilder::AttachCircle(0.2f, 1.0f, body);
        SetProperty("Worth", 1.0f);
    }
    std::string ToString() const override { return "Coin"; }
    void OnHit() override { ++hits; }
    // Needs no file, so the cache goes unused; the origin is the middle of the 40 x 40 picture.
    void LoadContent(Quenby::Content::ContentCache*) override {
        texture = std::make_shared<Corbel::Framework::Graphics::Texture2D>(40, 40, 40, 40, 64, 64, 0, "coin");
        origin = Vector2(20.0f, 20.0f);
    }
    std::shared_ptr<LevelObject> CreateAt(float x, float y) override {
        auto coin = std::make_shared<Coin>(World, Vector2(x, y));
        // The prototype's values replace the constructor's default: from a prototype whose Worth
        // is 5, the new coin has 5 and not 1.
        for (const auto& [key, value] : Properties()) coin->SetProperty(key, value);
        return coin;
    }
    void Update(const GameTime& time) override {
        LevelObject::Update(time);
        ++updates;
    }
    int hits = 0;
    int updates = 0;
};

class Pickups : public ObjectLayer {
public:
    using ObjectLayer::ObjectLayer;
    // This coin serves as the pattern for others, so its place at the origin doesn't matter.
    void RegisterKinds() override { AddKind(std::make_shared<Coin>(world, Vector2(0.0f, 0.0f))); }
};

}  // namespace SceneTest
