/*
 * Declares the objects a racer collects, in two groups. Those derived from SensorPickup leave the
 * collision body to their base, while PulsingPickup and DirectionPickup derive from PickupObject
 * and create their own circle in RegisterCollisionHandler. The plain kinds come from one macro
 * that is undefined right after use. The world is passed as a plain pointer and handed on by
 * CreateAt, so it must outlive every pickup that still uses it.
 */
#pragma once
// The nine pickups. What touching one does to the racer is the racer's (by the tag text); a pickup only
// plays its sound, bursts its particles and counts its achievement when first touched.
#include <memory>

#include "engine/Particles/BurstEmitter.h"
#include "game/Objects/GameObject.h"

namespace ZellCore::Objects {

// Declares a sensor pickup kind with no state of its own.
#define ZELL_SENSOR_PICKUP(Name)                                                            \
    class Name : public SensorPickup {                                                       \
    public:                                                                                  \
        Name(PhysicsWorld* world, float x, float y);                                         \
        std::string ToString() const override;                                              \
        int32_t GetTagValue() const override;                                                \
        void OnHit() override;                                                               \
        void LoadContent(Quenby::Content::ContentCache* content) override;                   \
        std::shared_ptr<Quenby::Objects::LevelObject> CreateAt(float x, float y) override;   \
    };

// Each of these needs a matching ZELL_DEFINE_SENSOR_PICKUP line in the source file, or linking
// fails for want of its members.
ZELL_SENSOR_PICKUP(PickupA)
ZELL_SENSOR_PICKUP(PickupB)
ZELL_SENSOR_PICKUP(PickupC)
ZELL_SENSOR_PICKUP(PickupD)
ZELL_SENSOR_PICKUP(PickupE)
#undef ZELL_SENSOR_PICKUP

class SpinningPickup : public SensorPickup {
public:
    SpinningPickup(PhysicsWorld* world, float x, float y);
    std::string ToString() const override;
    int32_t GetTagValue() const override { return 1; }
    void Update(const GameTime& time) override;
    void OnHit() override;
    void LoadContent(Quenby::Content::ContentCache* content) override;
    std::shared_ptr<Quenby::Objects::LevelObject> CreateAt(float x, float y) override;
};

// Gives off sparkles while untouched and throws a larger burst when hit. The emitter is stepped in
// Update and drawn in DrawOverlay, so both must still be called after the hit for that burst to be
// seen.
class SparklePickup : public SensorPickup {
public:
    SparklePickup(PhysicsWorld* world, float x, float y);
    std::string ToString() const override;
    int32_t GetTagValue() const override { return 25; }
    void Update(const GameTime& time) override;
    void DrawOverlay(SpriteBatch& batch) override;
    void OnHit() override;
    void LoadContent(Quenby::Content::ContentCache* content) override;
    std::shared_ptr<Quenby::Objects::LevelObject> CreateAt(float x, float y) override;

    Quenby::Particles::BurstEmitter Sparkles;
};

// Sets Amplitude to zero and shows its movement through scale and rotation instead.
class PulsingPickup : public PickupObject {
public:
    PulsingPickup(PhysicsWorld* world, float x, float y);
    std::string ToString() const override;
    int32_t GetTagValue() const override { return 0; }
    void RegisterCollisionHandler() override;
    void Update(const GameTime& time) override;
    void OnHit() override;
    void LoadContent(Quenby::Content::ContentCache* content) override;
    std::shared_ptr<Quenby::Objects::LevelObject> CreateAt(float x, float y) override;
};

// The angle is kept as a property, not a field, so setting the property later also turns the
// picture, and CreateAt can read it back for the new object.
class DirectionPickup : public PickupObject {
public:
    DirectionPickup(PhysicsWorld* world, float x, float y, float angle = 0.0f);
    std::string ToString() const override;
    int32_t GetTagValue() const override { return 5; }
    void RegisterCollisionHandler() override;
    // The picture turns to the angle property.
    void SetProperty(const std::string& key, float value) override;
    void OnHit() override;
    void LoadContent(Quenby::Content::ContentCache* content) override;
    std::shared_ptr<Quenby::Objects::LevelObject> CreateAt(float x, float y) override;
};

}  // namespace ZellCore::Objects
