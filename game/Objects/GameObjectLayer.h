#pragma once
// The game's object layer: registers the 18 level object kinds under their kind names (the sparkle
// pickup only outside a two-player match, judged at registration), and marks every pickup the racer has
// just collected with a small burst drawn after the objects of depth 1.
#include "engine/Particles/BurstEmitter.h"
#include "scene/Objects/ObjectLayer.h"

namespace ZellCore::Objects {

class GameObjectLayer : public Quenby::Objects::ObjectLayer {
public:
    // Where the prototypes stand, far outside any level (simulation units).
    static constexpr float PrototypePosition = -10000.0f;

    explicit GameObjectLayer(PhysicsWorld* world);

    void RegisterKinds() override;
    void RegisterDepths(ContentCache* cache) override;
    void DrawDepth(ILayer::SpriteBatch& batch, float depth) override;
    void UpdateObjects(const GameTime& gameTime, const Quenby::Display::Camera& camera) override;

    int KindCount() const { return static_cast<int>(kinds.size()); }
    bool HasKind(const std::string& name) const { return kinds.count(name) > 0; }
    const Quenby::Particles::BurstEmitter& CollectMarker() const { return collectMarker; }

private:
    Quenby::Particles::BurstEmitter collectMarker;
};

}  // namespace ZellCore::Objects
