/*
 * Plays one whole race without a window: a scripted finger steers the racer over the race level,
 * frame by frame, until it passes the finish line. RaceGame runs the engine's update, the racer,
 * the points, the layers and the physics in a fixed order, and stores the result when the race
 * ends. The test notes what happens on the way, such as fuel burnt, a bounce and a refill, and
 * afterwards reads the stored progress back from disk. Each frame advances the time by a fixed
 * 1/60 s, so the run does not depend on real time.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "content/ContentNames.h"
#include "engine/Display/Camera.h"
#include "engine/QBGame.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/GameClock.h"
#include "framework/host/GraphicsDeviceManager.h"
#include "framework/input/TouchPanel.h"
#include "game/Characters/PlayerCharacter.h"
#include "game/Gameplay/GameHooks.h"
#include "game/Gameplay/TimeCounter.h"
#include "game/Input/SwipeInput.h"
#include "game/Objects/GameObjectLayer.h"
#include "game/Objects/ObjectNames.h"
#include "game/Objects/Obstacles.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "physics/dynamics/Body.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "platform/audio/AudioOutput.h"
#include "platform/host/DeviceFacts.h"
#include "scene/LayerSystem/LayerManager.h"
#include "scene/Particles/ParticleLayer.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "tests/scene/SceneContent.h"

namespace {

using Corbel::Framework::Vector2;
using Corbel::Framework::Input::Touch::TouchPanel;
using Quenby::Storage::KeyValueStore;
using ZellCore::PlayerProgress;
using ZellCore::Characters::PlayerCharacter;
namespace fs = std::filesystem;
namespace Names = ZellCore::ContentNames;

constexpr float FinishX = 8500.0f;
constexpr int World = 1, Level = 1;

// The engine game running one race of the race level: the start delay, racing, the finish; the physics
// step, the racer, the object and particle layers in the gameplay screen's order.
class RaceGame : public Quenby::QBGame {
public:
    // The phases only move forward, one step at a time, so Finish runs once.
    enum class Phase { Intro, Racing, Finished };

    explicit RaceGame(Quenby::Content::ContentCache* levelContent) : levelContent(levelContent) {}

    // The caller must have run Initialize first. The layers are added and the object kinds
    // registered before LoadLevel, which fills them. The racer comes next, with a pointer to the
    // points counter, and the objects and points are cleared last so that the race starts from a
    // fresh state.
    void Start() {
        terrain = std::make_shared<Quenby::TerrainSystem::TerrainLayer>(&world);
        objects = std::make_shared<ZellCore::Objects::GameObjectLayer>(&world);
        objects->RegisterKinds();
        manager.AddLayer(particles);
        manager.AddLayer(terrain);
        manager.AddLayer(objects);
        manager.LoadLevel(levelContent, std::string(ZELL_SOURCE_DIR) + "/content/levels/race");
        racer = std::make_unique<PlayerCharacter>(&world, &points);
        racer->Respawn(Vector2(0.0f, 300.0f));
        objects->ClearAll();
        points.Reset();
    }

    void Update(const Corbel::Framework::GameTime& time) override {
        QBGame::Update(time);
        const float elapsed = Clock->ElapsedSeconds();
        if (phase == Phase::Intro) {
            racer->UpdateStartDelay(*Clock);
            introTimer += elapsed;
            // The racing branch first runs on the frame after this switch, so no touch is handled
            // before the start delay is over.
            if (introTimer > 3.0f) {
                racer->ApplyActiveCheat();
                phase = Phase::Racing;
            }
        } else if (phase == Phase::Racing) {
            racer->HandleTouch(*Clock, *Input);
            // The position is the one left by the previous frame's physics step. The frame that
            // finds the racer past the line adds nothing to the race time.
            if (FinishX < racer->GetDisplayPosition().X) Finish();
            else raceTime += elapsed;
        } else {
            racer->UpdateFinish(*Clock);
        }
        // The rest runs in every phase. The camera jumps to the racer before the layers update,
        // because they take the camera. The physics step comes last, so contacts it raises are
        // seen by the racer and the objects on the next frame.
        racer->Update(*Clock);
        points.Update(*Clock, racer->GetLinearVelocity());
        ZellCore::Objects::CountedObject::SwingClock += elapsed;
        camera.JumpTo(racer->GetDisplayPosition());
        camera.Update(Clock.get(), Input.get());
        particles->Update(*Clock, camera);
        objects->UpdateObjects(time, camera);
        world.Step(elapsed);
    }

    // SetTime must precede RecordLevelTime, which stores points.Time. Save comes last so that the
    // time, the score and the coins all reach the files the test reads back.
    void Finish() {
        racer->Reset();
        points.SetTime(raceTime);
        phase = Phase::Finished;
        PlayerProgress::RecordLevelTime(points.Time, World, Level);
        PlayerProgress::RecordLevelScore(PlayerCharacter::SparklesCollected, World, Level);
        PlayerProgress::AddRaceCoins(points.Points, "Race coins");
        KeyValueStore::Save();
    }

    Quenby::Content::ContentCache* levelContent;
    // The world and the points counter are declared before the racer, which holds pointers to
    // both, so they are destroyed after it.
    GirderPhysics::Dynamics::PhysicsWorld world{Vector2(0.0f, 23.0f)};
    Quenby::Display::Camera camera{1.0f};
    Quenby::LayerSystem::LayerManager manager{&camera};
    std::shared_ptr<Quenby::Particles::ParticleLayer> particles = std::make_shared<Quenby::Particles::ParticleLayer>();
    std::shared_ptr<Quenby::TerrainSystem::TerrainLayer> terrain;
    std::shared_ptr<ZellCore::Objects::GameObjectLayer> objects;
    ZellCore::Gameplay::TimeCounter points;
    std::unique_ptr<PlayerCharacter> racer;
    Phase phase = Phase::Intro;
    float introTimer = 0.0f;
    float raceTime = 0.0f;
};

class HeadlessRaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::Platform::AudioOutput::SetMode(::Platform::AudioOutput::Mode::Manual);
        // The process id keeps test processes running side by side out of each other's folder, and
        // a leftover folder of the same name is emptied first.
        documents = fs::path(testing::TempDir()) / ("race_" + std::to_string(::getpid()));
        fs::remove_all(documents);
        KeyValueStore::DocumentsPath = documents.string();
        // The touch panel is static, so touches left by another test are released here, and
        // GetState then takes up the releases before the race begins.
        for (int id = 0; id < 8; ++id) TouchPanel::TouchReleased(id, 0, 0, false);
        TouchPanel::GetState();
        // The pictures the level's objects are sized by (also under the tablet's name, as the game runs as one).
        for (const char* name : {Names::ObjectSpinningPickup, Names::ObjectSparklePickup, Names::ObjectSparkleParticle,
                                 Names::ObjectCollectMarker})
            for (const char* variant : {"", "~hd"}) content.WriteImage(std::string(name) + variant, 60, 60, {255, 255, 255, 255});
        for (const char* variant : {"", "~hd"}) content.WriteImage(std::string(Names::ObjectBumper) + variant, 80, 80, {255, 255, 255, 255});
        content.Open();
    }
    void TearDown() override {
        for (int id = 0; id < 8; ++id) TouchPanel::TouchReleased(id, 0, 0, false);
        // The input factory is global too and would otherwise stay in place for the next test's
        // game.
        Quenby::QBGame::SetInputFactory(nullptr);
        fs::remove_all(documents);
    }

    fs::path documents;
    SceneTest::SceneContent content{1024, 768, "race"};
};

TEST_F(HeadlessRaceTest, ARaceOnTheRaceLevelFromTheStartDelayToTheFinishKeepsItsProgress) {
    // The hooks go in before the game is initialized, since they make its input a SwipeInput, as
    // the check below confirms.
    ZellCore::Gameplay::InstallGameHooks();
    ::Platform::DeviceFacts::SetCurrent(::Platform::DeviceFacts::ForDevice("tablet", "6.1"));
    RaceGame game(content.cache.get());
    game.Graphics->SupportedOrientations = Corbel::Framework::DisplayOrientation(3);
    game.SetupBackBuffer();
    game.Initialize();
    ASSERT_NE(dynamic_cast<ZellCore::Input::SwipeInput*>(game.Input.get()), nullptr);
    PlayerProgress::Load();
    game.Start();
    ASSERT_EQ(game.objects->Objects().size(), 7u);
    ASSERT_NE(game.particles->BoxesAt(1.0f), nullptr);
    EXPECT_EQ(game.particles->BoxesAt(1.0f)->size(), 4u) << "the four game box kinds are read";
    auto* bumper = dynamic_cast<ZellCore::Objects::BumperB*>(game.objects->Objects()[5].get());
    ASSERT_NE(bumper, nullptr);

    PlayerCharacter& racer = *game.racer;
    Corbel::Framework::GameTime time;
    bool touching = false;
    // Sends a press or release only when the state changes, so calling it every frame with the
    // same value holds the finger down or keeps it up.
    auto touch = [&](bool down) {
        if (down && !touching) TouchPanel::TouchPressed(1, 500, 400);
        if (!down && touching) TouchPanel::TouchReleased(1, 500, 400, false);
        touching = down;
    };
    // The alpha starts at -1, a value the check for 0 rejects, so a race that never reaches the
    // sampled frame fails.
    float lowestFuel = racer.Fuel, alphaAt2s = -1.0f;
    bool introThrust = false, refilledInAir = false, bounced = false, squashed = false, passedBumper = false;
    int frame = 0;
    // At most 3600 frames, or 60 s of game time: a racer that gets stuck ends the loop, and the
    // phase check after it reports where.
    for (; frame < 60 * 60 && game.phase != RaceGame::Phase::Finished; ++frame) {
        const Vector2 at = racer.GetDisplayPosition();
        const float vx = racer.GetLinearVelocity().X;
        if (game.phase == RaceGame::Phase::Intro) {
            touch(frame >= 30 && frame < 90);  // held during the start delay: nothing happens
        } else if (at.X > 3500.0f && at.X < 5300.0f) {
            // Y grows downwards, so a Y above 220 means the racer is too low. Pressing there and
            // letting go higher up holds it near that height.
            touch(at.Y > 220.0f);  // hover at the pickups' height
        } else if (at.X > 6000.0f && at.X < 6900.0f && bounced) {
            touch(at.Y > 150.0f);  // over the bumper after bouncing off it
        } else {
            touch(false);
        }
        // Speed and position were read before this frame's update, so a bounce is noticed one
        // frame after it happens. From then on the steering above flies higher, over the bumper.
        if (at.X > 6000.0f && at.X < 6500.0f && vx < -0.5f) bounced = true;
        if (bumper->GetSquash() < 1.0f) squashed = true;
        if (at.X > 6600.0f) passedBumper = true;

        const float fuelBefore = racer.Fuel;
        time.Advance(Corbel::Framework::TimeSpan(166667));
        game.Update(time);
        if (game.phase == RaceGame::Phase::Intro && racer.Thrusting) introThrust = true;
        // Frame 119 is the 120th update, and 120 / 60 is 2.0 s, still inside the invisible part of
        // the start delay.
        if (frame == 119) alphaAt2s = racer.Alpha;
        lowestFuel = std::min(lowestFuel, racer.Fuel);
        // The fuel is compared across a single update, and only off the ground, so that a rise
        // there points to a pickup.
        if (!racer.OnGround && racer.Fuel > fuelBefore + 0.1f) refilledInAir = true;
        ASSERT_FALSE(racer.Crashed || racer.Fell) << "frame " << frame << " at " << at.X << "," << at.Y;
    }
    ASSERT_EQ(game.phase, RaceGame::Phase::Finished) << "stopped at x " << racer.GetDisplayPosition().X;

    EXPECT_EQ(alphaAt2s, 0.0f) << "invisible during the first 2.2 s";
    EXPECT_EQ(racer.Alpha, 1.0f) << "shown at the finish";
    EXPECT_FALSE(introThrust) << "the start delay takes no thrust";
    EXPECT_LT(lowestFuel, racer.FuelCapacity - 0.25f) << "thrust burns fuel";
    EXPECT_TRUE(refilledInAir) << "a spinning pickup fills the tank";
    EXPECT_TRUE(bounced) << "the bumper throws the racer back";
    EXPECT_TRUE(squashed);
    EXPECT_TRUE(passedBumper);
    EXPECT_TRUE(racer.Finished);

    int spinners = 0;
    // Keys start with the object's tag, and rfind from position 0 is a prefix test, so this counts
    // the different spinning pickups collected.
    for (const auto& [key, done] : racer.Collected)
        if (key.rfind(ZellCore::Objects::ObjectNames::SpinningPickupTag, 0) == 0) ++spinners;
    EXPECT_GE(spinners, 1);
    EXPECT_EQ(PlayerCharacter::SparklesCollected, 1) << "box and wheel both touched it; it counts once";
    // A spinning pickup is worth 1 and the sparkle 25: with three spinners the race gives 3 + 25 =
    // 28 points.
    EXPECT_EQ(game.points.Points, spinners * 1 + 25) << "each pickup's points once per key";
    EXPECT_GT(game.points.Time, 3.0f);

    // What the race kept, read back from the store's files.
    KeyValueStore::Initialize();
    namespace Keys = ZellCore::ProgressKeys;
    // Exact equality is meant: the float must come back from the file unchanged.
    EXPECT_EQ(KeyValueStore::GetAs<float>(Keys::LevelTime(World, Level)), game.points.Time);
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>(Keys::LevelScore(World, Level)), 1);
    EXPECT_EQ(PlayerProgress::GetWorldScore(World), 1);
    // The store began empty, where the player has 250 coins, and each point adds one: 28 points
    // would give 278.
    EXPECT_EQ(PlayerProgress::GetCoins(), 250 + game.points.Points);
}

}  // namespace
