/*
 * Loads a fixture level that holds one record of each object kind into a GameObjectLayer over a
 * real physics world, then checks the bodies, tags, properties and contact reactions that come
 * out. Each test builds its own layer through the fixture, and a service double stands in for the
 * match state and the achievements. Contacts are not simulated: the tests call OnCollision
 * directly with null arguments and read its return value. The racer's abilities are static flags,
 * so a test that sets one must put it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "engine/Display/Camera.h"
#include "engine/Physics/BodyTag.h"
#include "engine/Platform/DeviceInfo.h"
#include "framework/host/GameTime.h"
#include "game/Characters/PlayerCharacter.h"
#include "services/Race/RaceServices.h"
#include "game/Objects/GameObjectLayer.h"
#include "game/Objects/ObjectNames.h"
#include "game/Objects/Obstacles.h"
#include "game/Objects/Pickups.h"
#include "physics/dynamics/Body.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "scene/LayerSystem/LayerManager.h"

namespace {

using Corbel::Framework::Vector2;
using GirderPhysics::Dynamics::Body;
using GirderPhysics::Dynamics::BodyType;
using ZellCore::Objects::GameObjectLayer;
namespace Tags = ZellCore::Objects::ObjectNames;

class MatchServices : public ZellCore::Gameplay::RaceServices {
public:
    bool InMatch() const override { return inMatch; }
    void AddAchievementProgress(const std::string& key, int32_t) override { achievements.push_back(key); }
    bool inMatch = false;
    std::vector<std::string> achievements;
};

// The service double is installed before a layer exists, because the match state decides which
// kinds are registered. Members are destroyed in reverse order, so the world, declared first,
// outlives the manager and the layers built on it.
class ObjectKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quenby::Platform::DeviceInfo::DisplayScale = 1.0f;
        Quenby::Platform::DeviceInfo::PerformanceFactor = 1.0f;
        ZellCore::Gameplay::RaceServices::Install(&services);
    }
    // The double is a member of the fixture, so the global pointer to it must be dropped before
    // the fixture dies.
    void TearDown() override { ZellCore::Gameplay::RaceServices::Install(nullptr); }

    // The order matters: the kinds are registered and the layer is added to the manager before the
    // level is read, since a record whose kind is unknown is skipped. A test that wants a match
    // sets services.inMatch before calling this.
    std::shared_ptr<GameObjectLayer> LoadAllKinds() {
        auto layer = std::make_shared<GameObjectLayer>(&world);
        layer->RegisterKinds();
        manager.AddLayer(layer);
        manager.LoadLevel(nullptr, std::string(ZELL_FIXTURES_DIR) + "/game/levels/allkinds");
        return layer;
    }

    GirderPhysics::Dynamics::PhysicsWorld world{Vector2(0.0f, 23.0f)};
    Quenby::Display::Camera camera{1.0f};
    Quenby::LayerSystem::LayerManager manager{&camera};
    MatchServices services;
};

TEST_F(ObjectKindsTest, EveryKindIsPlacedFromItsRecordWithItsBodyAndSensorFlag) {
    auto layer = LoadAllKinds();
    EXPECT_EQ(layer->KindCount(), 18);
    const auto& objects = layer->Objects();
    ASSERT_EQ(objects.size(), 18u) << "the unknown kind is skipped";
    struct Expect {
        const char* tag;
        float value;
        bool sensor;
    };
    // Keyed by kind name and not by tag, because BumperA and BumperB share one tag.
    // DirectionPickup is the one pickup with a solid body, so the sensor flag cannot be derived
    // from the name.
    const std::map<std::string, Expect> kinds = {
        {"SpinningPickup", {Tags::SpinningPickupTag, 1, true}}, {"SparklePickup", {Tags::SparklePickupTag, 25, true}},
        {"PickupA", {Tags::PickupATag, 3, true}},               {"PickupB", {Tags::PickupBTag, 3, true}},
        {"PickupC", {Tags::PickupCTag, 5, true}},               {"PickupD", {Tags::PickupDTag, 5, true}},
        {"PickupE", {Tags::PickupETag, 5, true}},               {"PulsingPickup", {Tags::PulsingPickupTag, 0, true}},
        {"DirectionPickup", {Tags::DirectionPickupTag, 5, false}}, {"ForceField", {Tags::ForceFieldTag, 0, true}},
        {"SmashBlock", {Tags::SmashBlockTag, 0, false}},        {"BumperA", {Tags::BumperTag, 0, false}},
        {"BumperB", {Tags::BumperTag, 0, false}},               {"FloatingBlock", {Tags::FloatingBlockTag, 0, false}},
        {"AirVent", {Tags::AirVentTag, 0, false}},              {"SwingBar", {Tags::SwingBarTag, 0, false}},
        {"WallColumn", {Tags::WallColumnTag, 0, false}},        {"GapGate", {Tags::GapGateTag, 0, false}},
    };
    for (size_t i = 0; i < objects.size(); ++i) {
        const auto& object = objects[i];
        SCOPED_TRACE(object->ToString());
        // A kind name that is not in the table makes at() throw, which fails the test.
        const Expect& e = kinds.at(object->ToString());
        const auto& tag = object->GetTag();
        EXPECT_EQ(tag->Tag, e.tag);
        EXPECT_EQ(tag->Value, e.value);
        EXPECT_EQ(tag->Code, static_cast<int32_t>(i)) << "the tag index is the object's number in the layer";
        std::vector<Body*> bodies;
        // GapGate has no body of its own, so its two walls go through the same checks, and both
        // must carry the gate's tag.
        if (auto* gate = dynamic_cast<ZellCore::Objects::GapGate*>(object.get())) {
            EXPECT_EQ(object->GetBody(), nullptr) << "a gate has only its two walls";
            bodies = {gate->TopWall, gate->BottomWall};
        } else {
            bodies = {object->GetBody()};
        }
        for (Body* body : bodies) {
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(body->GetBodyType(), BodyType::Static);
            ASSERT_FALSE(body->FixtureList().empty());
            for (auto* fixture : body->FixtureList()) EXPECT_EQ(fixture->IsSensor(), e.sensor);
            // The pointer form of any_cast gives null on a type mismatch instead of throwing. The
            // body must hold exactly a shared_ptr to BodyTag, and the same tag object as the level
            // object, not an equal copy.
            const auto* userTag = std::any_cast<std::shared_ptr<Quenby::Physics::BodyTag>>(&body->UserData);
            ASSERT_NE(userTag, nullptr);
            EXPECT_EQ(userTag->get(), tag.get());
        }
        // Nine of the eighteen names contain "Pickup", and just those must refuse contacts, the
        // solid DirectionPickup included.
        const bool pickup = std::string(object->ToString()).find("Pickup") != std::string::npos;
        EXPECT_EQ(object->RefusesContacts(), pickup) << "pickups take their first contact once";
    }
}

TEST_F(ObjectKindsTest, RecordPropertiesReachTheBodyTagAndTheKindsThatFollowThem) {
    auto layer = LoadAllKinds();
    auto find = [&](const std::string& kind) {
        for (const auto& o : layer->Objects())
            if (o->ToString() == kind) return o;
        return std::shared_ptr<Quenby::Objects::LevelObject>();
    };
    auto arrow = find("DirectionPickup");
    EXPECT_EQ(arrow->GetTag()->Properties.at(Tags::AngleProperty), 1.57f);
    EXPECT_EQ(arrow->Properties().size(), 1u);
    EXPECT_EQ(find("ForceField")->GetTag()->Properties.at(Tags::StrengthProperty), -2.0f);
    auto field = std::dynamic_pointer_cast<ZellCore::Objects::ForceField>(find("ForceField"));
    EXPECT_EQ(field->RingScale, 2.0f);
    EXPECT_EQ(field->RingColour, Corbel::Framework::Color(249, 50, 50));
    auto vent = std::dynamic_pointer_cast<ZellCore::Objects::AirVent>(find("AirVent"));
    EXPECT_NEAR(vent->Stream.Lifetime, 1.6f, 1e-6f);
    EXPECT_EQ(vent->Stream.Velocity, Vector2(0.0f, -150.0f));
    auto gate = std::dynamic_pointer_cast<ZellCore::Objects::GapGate>(find("GapGate"));
    // Body positions are in units of 100 display units. The gate's record is at Y 100 and each
    // wall centre lies 1200 from it, so the top wall's body is at -11 and the bottom wall's at 13.
    EXPECT_NEAR(gate->TopWall->Position().Y * 100.0f, 100.0f - 1200.0f, 1e-3f);
    EXPECT_NEAR(gate->BottomWall->Position().Y * 100.0f, 100.0f + 1200.0f, 1e-3f);
    // Saved back as read (a record names its kind first).
    const auto saved = *layer->Save(1.0f);
    // Saved lines keep the order of the objects, so index 8 is the ninth object and index 17 the
    // last of the eighteen.
    EXPECT_EQ(saved[8], "DirectionPickup 900,100 Angle 1.57");
    EXPECT_EQ(saved[17], "GapGate 1800,100 Gap 400");
}

TEST_F(ObjectKindsTest, InAMatchTheSparklePickupIsNotAKindAndItsRecordIsSkipped) {
    // Must come before LoadAllKinds: the kinds are registered there, and the flag has no effect on
    // a layer already filled.
    services.inMatch = true;
    auto layer = LoadAllKinds();
    EXPECT_EQ(layer->KindCount(), 17);
    EXPECT_FALSE(layer->HasKind("SparklePickup"));
    EXPECT_EQ(layer->Objects().size(), 17u);
}

// OnCollision returning true keeps the contact, so the racer bounces; false lets the racer
// through. ClearAll is what makes both objects ready for a new hit.
TEST_F(ObjectKindsTest, SmashBlockBouncesUntilTheRacerSmashesAndBumpersSquashUnlessIgnored) {
    auto layer = LoadAllKinds();
    ZellCore::Objects::SmashBlock* block = nullptr;
    ZellCore::Objects::BumperA* bumper = nullptr;
    for (const auto& o : layer->Objects()) {
        if (!block) block = dynamic_cast<ZellCore::Objects::SmashBlock*>(o.get());
        if (!bumper) bumper = dynamic_cast<ZellCore::Objects::BumperA*>(o.get());
    }
    using ZellCore::Characters::PlayerCharacter;
    PlayerCharacter::SmashesBlocks = false;
    EXPECT_TRUE(block->OnCollision(nullptr, nullptr, nullptr));
    EXPECT_FALSE(block->IsSmashed());
    PlayerCharacter::SmashesBlocks = true;
    EXPECT_FALSE(block->OnCollision(nullptr, nullptr, nullptr));
    EXPECT_TRUE(block->IsSmashed());
    // A block already smashed still lets the racer through but reports nothing more, so the list
    // below holds a single "smash".
    EXPECT_FALSE(block->OnCollision(nullptr, nullptr, nullptr));
    EXPECT_EQ(services.achievements, std::vector<std::string>{"smash"}) << "smashed once";
    layer->ClearAll();
    EXPECT_FALSE(block->IsSmashed());
    // The flag is static and would carry over into later tests.
    PlayerCharacter::SmashesBlocks = false;

    PlayerCharacter::IgnoresBumpers = true;
    // The ignored touch leaves the squash at 1 but still uses up the bumper's one hit. The next
    // touch therefore does nothing even with the flag off, and only after ClearAll does a touch
    // squash it to 0.9.
    bumper->OnCollision(nullptr, nullptr, nullptr);
    EXPECT_EQ(bumper->GetSquash(), 1.0f);
    PlayerCharacter::IgnoresBumpers = false;
    bumper->OnCollision(nullptr, nullptr, nullptr);
    EXPECT_EQ(bumper->GetSquash(), 1.0f) << "the hit flag was set by the ignored touch";
    layer->ClearAll();
    bumper->OnCollision(nullptr, nullptr, nullptr);
    EXPECT_EQ(bumper->GetSquash(), 0.9f);
}

TEST_F(ObjectKindsTest, APickupTouchedTwiceReactsOnceAndTheLayerMarksItUntilItsNextUpdate) {
    auto layer = LoadAllKinds();
    auto& pickup = *layer->Objects()[0];
    // The first contact returns false and sets the refused mark; the second returns true, so a
    // racer whose body has several fixtures collects the pickup once.
    EXPECT_FALSE(pickup.OnCollision(nullptr, nullptr, nullptr));
    EXPECT_TRUE(pickup.IsContactRefused());
    EXPECT_TRUE(pickup.OnCollision(nullptr, nullptr, nullptr)) << "later contacts are accepted";
    Corbel::Framework::GameTime time;
    // One frame of 1/60 s: the span counts ticks of 100 ns, and 166667 of them are about 16.67 ms.
    time.Advance(Corbel::Framework::TimeSpan(166667));
    layer->UpdateObjects(time, camera);
    // One particle fewer is free than the marker has in total, so the two contacts produced one
    // mark, not two.
    EXPECT_EQ(layer->CollectMarker().FreeCount(), layer->CollectMarker().ParticleCount() - 1);
}

}  // namespace
