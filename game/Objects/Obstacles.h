/*
 * Declares the obstacles in three groups. Some derive straight from GameObject and draw in the
 * normal pass; those built on BobbingObject leave Draw empty and show themselves in DrawOverlay;
 * WallColumn draws a stack of segments, and GapGate reuses that stack around an opening. Settings
 * that a level can vary go through the property store and are passed on by CreateAt. Pictures are
 * held by shared pointers, while bodies are plain pointers into the physics world.
 */
#pragma once
// The level object kinds that are not pickups: a force zone, a smashable bouncy block, two springy
// bumpers, a bobbing block, an air vent with its rising stream, a swinging bar, a tall wall and a wall
// with a gap. Their bodies are solid unless said otherwise.
#include <memory>
#include <vector>

#include "engine/Particles/BurstEmitter.h"
#include "game/Effects/BurstEffect.h"
#include "game/Objects/GameObject.h"

namespace ZellCore::Objects {

// A round sensor zone whose strength may be negative. The ring fields below are derived from the
// strength in GetBounds and are stale after a change until it runs again.
class ForceField : public GameObject {
public:
    ForceField(PhysicsWorld* world, float x, float y, float strength = 1.0f);
    std::string ToString() const override;
    int32_t GetTagValue() const override { return 0; }
    void RegisterCollisionHandler() override;
    void Draw(SpriteBatch& batch) override;
    void OnHit() override;
    void LoadContent(Quenby::Content::ContentCache* content) override;
    std::shared_ptr<Quenby::Objects::LevelObject> CreateAt(float x, float y) override;
    void GetBounds() override;

    std::shared_ptr<Texture2D> RingTexture;
    Vector2 RingOrigin{0.0f, 0.0f};
    float RingScale = 1.0f;
    Corbel::Framework::Color RingColour = Corbel::Framework::Color::White;
};

// Bounces the racer until it is hit while PlayerCharacter::SmashesBlocks is on, then gives way to
// flying debris until ResetState.
class SmashBlock : public GameObject {
public:
    SmashBlock(PhysicsWorld* world, float x, float y, float upright = 1.0f);
    std::string ToString() const override;
    int32_t GetTagValue() const override { return 0; }
    bool OnCollision(Fixture* self, Fixture* other, Contact* contact) override;
    void RegisterCollisionHandler() override;
    void Draw(SpriteBatch& batch) override;
    void DrawOverlay(SpriteBatch& batch) override;
    void Update(const GameTime& time) override;
    void OnHit() override;
    void LoadContent(Quenby::Content::ContentCache* content) override;
    std::shared_ptr<Quenby::Objects::LevelObject> CreateAt(float x, float y) override;
    void GetBounds() override;
    void ResetState() override;
    bool IsSmashed() const { return Smashed; }

    Quenby::Particles::BurstEmitter Debris;
    // Set in OnCollision after the burst has started, and cleared by ResetState.
    bool Smashed = false;
};

class Bumper : public GameObject {
public:
    // f sizes the body from the picture; heightFactor and restitution are the kind's.
    Bumper(PhysicsWorld* world, float x, float y, float sizeFactor, float heightFactor, float restitution);
    int32_t GetTagValue() const override { return 0; }
    void RegisterCollisionHandler() override;
    void Draw(SpriteBatch& batch) override;
    void Update(const GameTime& time) override;
    void OnHit() override;
    void LoadContent(Quenby::Content::ContentCache* content) override;
    // The picture's current squeeze: 0.9 right after a hit, moving back toward 1 with the updates.
    float GetSquash() const { return scale; }

private:
    // Multiplies the picture's origin, not its width, so values near 2 cover about the whole
    // picture when the origin is at its centre.
    float sizeFactor;
    float heightFactor;
    // The body's restitution. Both kinds pass more than 1, so a bounce can return more speed than
    // it took.
    float bounce;
};

class BumperA : public Bumper {
public:
    BumperA(PhysicsWorld* world, float x, float y);
    std::string ToString() const override;
    std::shared_ptr<Quenby::Objects::LevelObject> CreateAt(float x, float y) override;
};

class BumperB : public Bumper {
public:
    BumperB(PhysicsWorld* world, float x, float y);
    std::string ToString() const override;
    std::shared_ptr<Quenby::Objects::LevelObject> CreateAt(float x, float y) override;
};

class FloatingBlock : public BobbingObject {
public:
    FloatingBlock(PhysicsWorld* world, float x, float y, float blockScale = 1.0f);
    std::string ToString() const override;
    int32_t GetTagValue() const override { return 0; }
    void RegisterCollisionHandler() override;
    // Empty because DrawOverlay draws the block; drawing here as well would show it twice.
    void Draw(SpriteBatch&) override {}
    void DrawOverlay(SpriteBatch& batch) override;
    void OnHit() override;
    // Overridden so that a new Scale value also reaches the drawing scale.
    void SetProperty(const std::string& key, float value) override;
    void LoadContent(Quenby::Content::ContentCache* content) override;
    std::shared_ptr<Quenby::Objects::LevelObject> CreateAt(float x, float y) override;
};

// A bobbing vent with a particle stream. Strength shortens the particles' lifetime as much as it
// raises their speed, so the stream gets faster but not taller.
class AirVent : public BobbingObject {
public:
    AirVent(PhysicsWorld* world, float x, float y, float strength = 1.0f);
    std::string ToString() const override;
    int32_t GetTagValue() const override { return 0; }
    void RegisterCollisionHandler() override;
    void Draw(SpriteBatch&) override {}
    void DrawOverlay(SpriteBatch& batch) override;
    void Update(const GameTime& time) override;
    void OnHit() override;
    void LoadContent(Quenby::Content::ContentCache* content) override;
    std::shared_ptr<Quenby::Objects::LevelObject> CreateAt(float x, float y) override;
    void GetBounds() override;

    Effects::BurstEffect Stream;
};

// The swinging bar: two pictures on one body that turns about its centre with the shared swing clock.
class CountedObject : public BobbingObject {
public:
    // Static, so bars with equal phase and speed swing in step. Update only reads it; a bar stands
    // still while the value does not change.
    static inline float SwingClock = 1.5f;

    CountedObject(PhysicsWorld* world, float x, float y, float phase = 0.0f, float speed = 1.0f);
    std::string ToString() const override;
    int32_t GetTagValue() const override { return 0; }
    void RegisterCollisionHandler() override;
    void Draw(SpriteBatch&) override {}
    void DrawOverlay(SpriteBatch& batch) override;
    void Update(const GameTime& time) override;
    void OnHit() override;
    void LoadContent(Quenby::Content::ContentCache* content) override;
    std::shared_ptr<Quenby::Objects::LevelObject> CreateAt(float x, float y) override;
    void GetBounds() override;

    // From the bar's centre to the middle of one picture, in display units. The other picture lies
    // at the opposite offset.
    Vector2 SwingOffset{0.0f, 0.0f};
};

// One tall body shown as a stack of overlapping segments. Positions, rectangles and visibility
// share one index, with the upper half of the stack first.
class WallColumn : public GameObject {
public:
    // In display units. The height of the single body here, and of each of the two walls in
    // GapGate.
    static constexpr float WallHeight = 2000.0f;
    // Has to stay even, as LayoutSegments puts half above the centre and half below.
    static constexpr int32_t SegmentCount = 6;

    WallColumn(PhysicsWorld* world, float x, float y);
    std::string ToString() const override;
    int32_t GetTagValue() const override { return 0; }
    void RegisterCollisionHandler() override;
    std::string GetPositionText() const override;
    void Draw(SpriteBatch& batch) override;
    void IntersectsView(const Rectangle& view) override;
    void OnHit() override {}
    Vector2 GetEditorPosition() const override;
    void LoadContent(Quenby::Content::ContentCache* content) override;
    std::shared_ptr<Quenby::Objects::LevelObject> CreateAt(float x, float y) override;
    void GetBounds() override;
    void SetPosition(Vector2 displayPosition) override;
    void LayoutSegments(float gap);

    std::shared_ptr<Texture2D> SegmentTexture;
    std::vector<Vector2> SegmentPositions;
    // Sprite flip values chosen at random in the constructor; laying out the segments again does
    // not change them.
    std::vector<int32_t> SegmentEffects;
    std::vector<Rectangle> SegmentRectangles;
    // Refreshed by IntersectsView while the column is in view; DrawSegments skips the entries that
    // are false.
    std::vector<bool> SegmentVisible;
    Vector2 Centre;  // simulation units
    Vector2 SegmentOrigin{0.0f, 0.0f};

protected:
    void DrawSegments(SpriteBatch& batch) const;
    // The column's bounds for the segment picture's width.
    void ColumnBounds();
};

// Two wall bodies with an opening of Gap display units around Centre. The inherited body stays
// null, so code that works on the walls has to use TopWall and BottomWall.
class GapGate : public WallColumn {
public:
    GapGate(PhysicsWorld* world, float x, float y, float gap = 400.0f);
    std::string ToString() const override;
    void RegisterCollisionHandler() override;
    void RemoveBody() override;
    void Draw(SpriteBatch& batch) override;
    void LoadContent(Quenby::Content::ContentCache* content) override;
    std::shared_ptr<Quenby::Objects::LevelObject> CreateAt(float x, float y) override;
    void GetBounds() override;
    void ResetState() override;

    // Both are null until RegisterCollisionHandler makes them together. The physics world owns
    // them.
    Body* TopWall = nullptr;
    Body* BottomWall = nullptr;
    // X stays at the display scale, while GetBounds sets Y so that the picture fills the gap.
    Vector2 MiddleScale{1.0f, 1.0f};
    std::shared_ptr<Texture2D> MiddleTexture;
    Vector2 MiddleOrigin{0.0f, 0.0f};
};

}  // namespace ZellCore::Objects
