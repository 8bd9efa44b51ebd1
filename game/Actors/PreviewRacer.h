#pragma once
// The still racer of the shop's upgrade page: shows its ground and air looks in turn, three seconds each,
// its exhaust trailing away as if it drove right. Made either in a given physics world or, with only a
// content cache, in a world of its own.
#include <memory>

#include "game/Characters/CharacterBase.h"

namespace ZellCore::Actors {

class PreviewRacer : public Characters::CharacterBase {
public:
    explicit PreviewRacer(PhysicsWorld* world);
    // Keeps the cache for LoadContent(lookA, lookB) and makes a world of its own.
    explicit PreviewRacer(ContentCache& content);
    ~PreviewRacer() override;

    using CharacterBase::LoadContent;
    // Needs the cache given to the constructor.
    void LoadContent(int32_t lookA, int32_t lookB);
    // The position is ignored.
    void Respawn(Vector2 displayPosition) override;
    void Update(const GameClock& clock) override;
    void DrawPartA(SpriteBatch&) override {}
    void DrawPartC(SpriteBatch&) override {}
    void DrawPartB(SpriteBatch&) override {}
    void DrawBody(SpriteBatch& batch) override;
    void DrawWheel(SpriteBatch& batch) override;

    float PhaseTimer = 0.0f;
    Vector2 BodyOffset;
    Vector2 SpinnerOffset;
    float DrawnAngle = 0.0f;
    float Angle = 0.0f;

private:
    PreviewRacer(std::unique_ptr<PhysicsWorld> world, ContentCache* content);

    std::unique_ptr<PhysicsWorld> ownWorld;
    ContentCache* content = nullptr;
};

}  // namespace ZellCore::Actors
