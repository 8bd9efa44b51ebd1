#pragma once
// Base of the placeable level objects: one physics body, a sprite, named float properties that the level
// file sets, view culling and a reaction to the first contact.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Physics/BodyTag.h"
#include "engine/Physics/PhysicsObject.h"
#include "framework/math/Color.h"
#include "framework/math/Rectangle.h"

namespace Corbel::Framework {
class GameTime;
namespace Graphics {
class SpriteBatch;
class Texture2D;
}  // namespace Graphics
}  // namespace Corbel::Framework
namespace Quenby::Content {
class ContentCache;
}

namespace Quenby::Objects {

class LevelObject : public Physics::PhysicsObject {
public:
    using Rectangle = Corbel::Framework::Rectangle;
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using Texture2D = Corbel::Framework::Graphics::Texture2D;
    using GameTime = Corbel::Framework::GameTime;

    // The world and the position are in simulation units.
    LevelObject(PhysicsWorld* world, Vector2 simPosition);

    // The kind name: the first field of the object's record.
    virtual std::string ToString() const = 0;

    bool OnCollision(Fixture* self, Fixture* other, Contact* contact) override;
    void RegisterCollisionHandler() override;
    virtual std::string GetPositionText() const;
    virtual void Draw(SpriteBatch& batch);
    virtual void DrawOverlay(SpriteBatch&) {}
    virtual void IntersectsView(const Rectangle& view) { inView = bounds.Intersects(view); }
    virtual void Update(const GameTime&) { contactRefused = false; }
    virtual void OnHit() = 0;
    virtual Vector2 GetEditorPosition() const { return GetPosition(); }
    virtual void SetProperty(const std::string& key, float value);
    virtual void LoadContent(Content::ContentCache* content) = 0;
    // A new object of the same kind at a position in simulation units, with this object's properties.
    virtual std::shared_ptr<LevelObject> CreateAt(float x, float y) = 0;
    virtual void GetBounds();
    // Display units.
    virtual void SetPosition(Vector2 displayPosition);
    virtual void ResetState();

    Vector2 GetPosition() const { return GetDisplayPosition(); }
    // Throws KeyNotFoundException for an absent key.
    float GetProperty(const std::string& key) const;
    void AddToProperty(const std::string& key, float delta) { SetProperty(key, GetProperty(key) + delta); }
    std::vector<std::string> GetPropertyKeys() const;
    // " key value" per property, the values rounded to 4 decimals.
    std::string GetPropertiesText() const;
    const std::vector<std::pair<std::string, float>>& Properties() const { return properties; }
    float GetScaledHalfWidth() const;
    void SetTagIndex(int32_t index);
    const std::shared_ptr<Physics::BodyTag>& GetTag() const { return tag; }

    Rectangle GetStoredBounds() const { return bounds; }
    bool InView() const { return inView; }
    void SetInView(bool value) { inView = value; }
    bool IsHeld() const { return held; }
    void SetHeld(bool value) { held = value; }
    bool RefusesContacts() const { return refusesContacts; }
    void SetRefusesContacts(bool value) { refusesContacts = value; }
    bool IsHit() const { return hit; }
    void SetHit(bool value) { hit = value; }
    bool IsContactRefused() const { return contactRefused; }
    void SetContactRefused(bool value) { contactRefused = value; }
    int32_t GetArea() const { return area; }
    void SetArea(int32_t value) { area = value; }

protected:
    std::shared_ptr<Texture2D> texture;
    std::shared_ptr<Physics::BodyTag> tag;
    std::vector<std::pair<std::string, float>> properties;
    Vector2 origin{0.0f, 0.0f};
    float alpha = 1.0f;
    float scale = 1.0f;
    float rotation = 0.0f;
    Corbel::Framework::Color tint = Corbel::Framework::Color::White;
    int32_t effects = 0;
    Rectangle bounds;
    bool inView = false;
    bool held = false;
    bool refusesContacts = false;
    bool hit = false;
    bool contactRefused = false;
    int32_t area = 0;

private:
    // The body whose collision event already calls this object.
    const Body* hookedBody = nullptr;
};

}  // namespace Quenby::Objects
