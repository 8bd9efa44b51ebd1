/*
 * Gives each racer test a new world, racer, point counter and clock, with a fixed device and
 * screen so that sizes and speeds do not depend on the machine. The services installed for the
 * racer are a stand that a test can steer, by setting the cheat, and read, by the achievements
 * recorded. Bodies made with Tagged are meant to be passed to the racer's contact handlers by
 * hand.
 */
#pragma once
// A player racer in a world without gravity, with bodies of given tags to touch, for the racer's tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Display/Screen.h"
#include "engine/Physics/BodyTag.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "game/Characters/PlayerCharacter.h"
#include "services/Race/RaceServices.h"
#include "game/Gameplay/TimeCounter.h"
#include "physics/dynamics/Body.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace GameTest {

using Corbel::Framework::Vector2;
using GirderPhysics::Dynamics::Body;
using GirderPhysics::Dynamics::PhysicsWorld;
using ZellCore::Characters::PlayerCharacter;

class CheatServices : public ZellCore::Gameplay::RaceServices {
public:
    int32_t ActiveCheat() const override { return cheat; }
    void AddAchievementProgress(const std::string& key, int32_t amount) override {
        // Kept in call order, each as the key, a space and the amount.
        achievements.push_back(key + " " + std::to_string(amount));
    }
    int32_t cheat = 0;
    std::vector<std::string> achievements;
};

// These settings are static and outlast a test, so the fixture sets them again before it makes a
// racer.
inline void SetDevice() {
    Quenby::Platform::DeviceInfo::Family = Quenby::Platform::DeviceInfo::FamilyTablet;
    Quenby::Platform::DeviceInfo::DisplayScale = 1.0f;
    Quenby::Platform::DeviceInfo::PerformanceFactor = 1.0f;
    Quenby::Display::Screen::SetResolution(1024, 768);
}

class RacerFixture : public ::testing::Test {
protected:
    RacerFixture() {
        SetDevice();
        ZellCore::Gameplay::RaceServices::Install(&services);
        racer = std::make_unique<PlayerCharacter>(&world, &points);
        racer->Respawn(Vector2(0.0f, 0.0f));
        world.Step(0.0f);  // the bodies join the world
        clock.SetElapsedSeconds(1.0f / 60.0f);
    }
    // Runs before the members are destroyed, so the installed pointer is cleared while services
    // still exists, and the racer is then destroyed with none installed.
    ~RacerFixture() override { ZellCore::Gameplay::RaceServices::Install(nullptr); }

    // A body far away carrying a tag of the text, value and index, with the properties given.
    Body* Tagged(const std::string& text, float value = 0.0f, int32_t index = 0,
                 std::vector<std::pair<std::string, float>> properties = {}) {
        auto tag = std::make_shared<Quenby::Physics::BodyTag>(text, value, index);
        for (const auto& [k, v] : properties) tag->Properties[k] = v;
        Body* body = world.CreateBody(tag);
        // Far from the racer at the origin, so that stepping the world does not bring about a
        // contact of its own.
        body->SetPosition(Vector2(100.0f, 0.0f));
        return body;
    }

    // The world and the points are declared before the racer, which is given pointers to both;
    // members are destroyed in reverse order, so they outlive it.
    PhysicsWorld world{Vector2(0.0f, 0.0f)};
    ZellCore::Gameplay::TimeCounter points;
    CheatServices services;
    std::unique_ptr<PlayerCharacter> racer;
    Quenby::Utilities::GameClock clock;
};

}  // namespace GameTest
