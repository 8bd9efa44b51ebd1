/*
 * Supplies the level's object kinds to the base layer and shows a marker burst where an object has
 * refused a contact. Kinds are registered as prototypes; after that each frame's update fires and
 * advances the marker, and drawing puts it over the objects of one depth. Both hand the objects
 * themselves to the base layer.
 */
#include "game/Objects/GameObjectLayer.h"

#include "engine/Content/ContentCache.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "framework/host/GameTime.h"
#include "content/ContentNames.h"
#include "services/Race/RaceServices.h"
#include "game/Objects/Obstacles.h"
#include "game/Objects/Pickups.h"

namespace ZellCore::Objects {

using Quenby::Platform::DeviceInfo;

GameObjectLayer::GameObjectLayer(PhysicsWorld* world)
    : ObjectLayer(world), collectMarker(Quenby::Utilities::TruncateToInt(DeviceInfo::PerformanceFactor * 10.0), false) {
    collectMarker.FadeInEnd = 0.01f;
}

void GameObjectLayer::RegisterKinds() {
    constexpr float p = PrototypePosition;
    auto add = [&](auto prototype) { AddKind(std::move(prototype)); };
    add(std::make_shared<SpinningPickup>(world, p, p));
    // During a match this kind is not registered, so the layer has no prototype of it.
    if (!Gameplay::RaceServices::Current().InMatch()) add(std::make_shared<SparklePickup>(world, p, p));
    add(std::make_shared<PickupA>(world, p, p));
    add(std::make_shared<BumperA>(world, p, p));
    add(std::make_shared<BumperB>(world, p, p));
    add(std::make_shared<DirectionPickup>(world, p, p));
    add(std::make_shared<WallColumn>(world, p, p));
    add(std::make_shared<GapGate>(world, p, p));
    add(std::make_shared<AirVent>(world, p, p));
    add(std::make_shared<PickupC>(world, p, p));
    add(std::make_shared<FloatingBlock>(world, p, p));
    add(std::make_shared<PickupD>(world, p, p));
    add(std::make_shared<PickupE>(world, p, p));
    add(std::make_shared<PulsingPickup>(world, p, p));
    add(std::make_shared<PickupB>(world, p, p));
    add(std::make_shared<CountedObject>(world, p, p));
    add(std::make_shared<SmashBlock>(world, p, p));
    add(std::make_shared<ForceField>(world, p, p));
}

void GameObjectLayer::RegisterDepths(ContentCache* cache) {
    if (cache) collectMarker.SetTexture(*cache, ContentNames::ObjectCollectMarker);
    ObjectLayer::RegisterDepths(cache);
}

void GameObjectLayer::DrawDepth(ILayer::SpriteBatch& batch, float depth) {
    ObjectLayer::DrawDepth(batch, depth);
    // The comparison is exact, so the marker appears only in the pass for depth 1, after that
    // pass's objects and so on top of them.
    if (depth == 1.0f) collectMarker.DrawAt(batch);
}

void GameObjectLayer::UpdateObjects(const GameTime& gameTime, const Quenby::Display::Camera& camera) {
    // This must come before the base layer's update, because a bobbing object's Update clears the
    // refusal and the burst would be missed. Objects without a body are passed over.
    for (const auto& object : objects)
        if (object->IsContactRefused() && object->GetBody())
            collectMarker.Burst(object->GetPosition(), 1.0f, 1.0f, 1, 0.35f, 2.0f * DeviceInfo::DisplayScale,
                                Corbel::Framework::Vector2(0.0f, 0.0f));
    collectMarker.Update(static_cast<float>(gameTime.ElapsedGameTime.TotalSeconds()));
    ObjectLayer::UpdateObjects(gameTime, camera);
}

}  // namespace ZellCore::Objects
