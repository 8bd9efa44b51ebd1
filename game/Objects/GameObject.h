#pragma once
// The game's level objects' shared bases. A game object's body tag carries its kind's tag text, its tag
// value and a copy of its properties, so the racer can tell what it touched and read its values. A
// bobbing object draws itself moving up and down; a pickup refuses its first contact (so it is collected
// once), is drawn in the overlay pass until hit, and a sensor pickup is a static sensor rectangle the size
// of its picture.
#include <cstdint>
#include <string>

#include "scene/Objects/LevelObject.h"

namespace ZellCore::Objects {

class GameObject : public Quenby::Objects::LevelObject {
public:
    GameObject(PhysicsWorld* world, float x, float y);

    virtual int32_t GetTagValue() const = 0;
    // Also copies the value into the body tag's properties.
    void SetProperty(const std::string& key, float value) override;

protected:
    // The tag's text and value; called by each kind's constructor.
    void SetTag(const char* text);
    // The texture at priority 1 with its half-size origin.
    void LoadTexture(Quenby::Content::ContentCache* content, const char* name);
};

class BobbingObject : public GameObject {
public:
    BobbingObject(PhysicsWorld* world, float x, float y);

    void Draw(SpriteBatch& batch) override;
    void Update(const GameTime& time) override;
    // The bobbing picture; with or without the object's sprite effects.
    void DrawBobbing(SpriteBatch& batch, bool withEffects) const;

    float Amplitude = 6.0f;
    float Frequency = 4.0f;
    float Phase;
    Vector2 Offset{0.0f, 0.0f};
};

class PickupObject : public BobbingObject {
public:
    PickupObject(PhysicsWorld* world, float x, float y);

    void Draw(SpriteBatch&) override {}
    void DrawOverlay(SpriteBatch& batch) override;
    void LoadContent(Quenby::Content::ContentCache* content) override;
    void ResetState() override;
};

class SensorPickup : public PickupObject {
public:
    using PickupObject::PickupObject;

    void RegisterCollisionHandler() override;
};

// Display scale and total seconds, read by several kinds.
float DisplayScale();
double TotalSeconds(const Corbel::Framework::GameTime& time);
float ElapsedSeconds(const Corbel::Framework::GameTime& time);

}  // namespace ZellCore::Objects
