#pragma once
// The racer the player drives: an upright box on a wheel joined by a revolute joint, kept upright by a
// world-angle joint. On the ground a torque drives the wheel, in the air a forward force pushes the box;
// a held touch (or W or Up) pushes the box up while fuel lasts. What a touched body does to the racer is
// decided from its body tag's text alone (the contact table); a body without a tag does nothing.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Display/QBAsset.h"
#include "engine/Particles/ParticleEmitter.h"
#include "framework/math/Rectangle.h"
#include "game/Characters/BlinkTimer.h"
#include "game/Characters/CharacterBase.h"
#include "game/UI/RaceHudGauge.h"

namespace Quenby::Input {
class InputState;
}
namespace Quenby::Physics {
class BodyTag;
}
namespace ZellCore::Gameplay {
class TimeCounter;
}

namespace ZellCore::Characters {

class PlayerCharacter : public CharacterBase {
public:
    using Rectangle = Corbel::Framework::Rectangle;

    // The racer's two body tag texts.
    static constexpr const char* BoxTag = "racerbox";
    static constexpr const char* WheelTag = "racerwheel";
    // Follows the star count at the finish.
    static constexpr const char* StarSuffix = "x";

    // The cases of the contact table, in table order.
    enum ContactCase {
        CaseSpinningPickup, CaseSparklePickup, CaseDirectionPickup, CasePickupA, CasePickupB, CasePickupC,
        CaseBumper, CaseFloatingBlock, CaseGapGate, CaseWallColumn, CaseAirVent, CasePickupD, CasePickupE,
        CaseSmashBlock, CasePulsingPickup, CaseSlowZone, CaseSwingBar, CaseForceField, CaseTerrain
    };

    // An air vent's strength below this is taken as this for the thrust ramp.
    static constexpr float MinimumRampLength = 0.01f;

    PlayerCharacter(PhysicsWorld* world, Gameplay::TimeCounter* points);
    ~PlayerCharacter() override;

    bool OnCollision(Fixture* self, Fixture* other, Contact* contact) override;
    // Builds the bodies and joints at the start position.
    void RegisterCollisionHandler() override;
    void RemoveBody() override;
    void Draw(SpriteBatch& batch) override;
    void DrawPartA(SpriteBatch& batch) override;
    void DrawPartC(SpriteBatch& batch) override;
    void DrawPartB(SpriteBatch& batch) override;
    void DrawBody(SpriteBatch& batch) override;
    void DrawWheel(SpriteBatch& batch) override;
    void Update(const GameClock& clock) override;
    void UpdateBoost(const GameClock& clock) override;
    void LoadContent(ContentCache& content, int32_t lookA, int32_t lookB) override;
    void Respawn(Vector2 displayPosition) override;
    virtual Vector2 GetPosition() const;
    virtual void SetPosition(Vector2 simPosition);
    virtual void SetStart(Vector2 simPosition);

    void HandleTouch(const GameClock& clock, const Quenby::Input::InputState& input);
    void ApplyActiveCheat();
    void StartPhase();
    void StartColourCycle(bool fromCheat);
    void AttachPartB(bool fromCheat);
    void EnablePartC(bool fromCheat);
    void EnablePartA(bool fromCheat);
    bool OnPartCContact(Fixture* self, Fixture* other, Contact* contact);
    bool OnPartAContact(Fixture* self, Fixture* other, Contact* contact);
    bool OnWheelCollision(Fixture* self, Fixture* other, Contact* contact);
    void OnWheelSeparation(Fixture* self, Fixture* other);
    // The tag switch for a touched body; false when the body has no tag or an unknown one.
    bool HandleContact(Body* other);
    void Collect(const std::string& key, float points);

    void UpdateStartDelay(const GameClock& clock);
    void Reset();
    void StartFinish(int32_t stars);
    void UpdateFinish(const GameClock& clock);
    void Crash();
    void EmitTrail();
    // The box's direction of travel; (1, 0) at rest.
    Vector2 GetHeading() const;
    float GetWheelAngle() const;
    Vector2 GetWheelPosition() const;
    void MarkPositionX();
    bool IsCollected(const std::string& key) const { return Collected.count(key) > 0; }

    Vector2 GetLastPosition() const { return LastPosition; }
    void SetLastPosition(Vector2 v) { LastPosition = v; }
    bool GetFinished() const { return Finished; }
    void SetFinished(bool v) { Finished = v; }
    bool GetSlowed() const { return Slowed; }
    void SetSlowed(bool v) { Slowed = v; }
    bool GetOnSlowSurface() const { return OnSlowSurface; }
    void SetOnSlowSurface(bool v) { OnSlowSurface = v; }
    static int32_t GetSparklesCollected() { return SparklesCollected; }
    static void SetSparklesCollected(int32_t v) { SparklesCollected = v; }
    static bool GetSmashesBlocks() { return SmashesBlocks; }
    static void SetSmashesBlocks(bool v) { SmashesBlocks = v; }
    static bool GetIgnoresBumpers() { return IgnoresBumpers; }
    static void SetIgnoresBumpers(bool v) { IgnoresBumpers = v; }
    // Tag text to contact case, built on first use.
    static const std::unordered_map<std::string, int>& ContactTable();

    static inline int32_t SparklesCollected = 0;
    static inline bool SmashesBlocks = false;
    static inline bool IgnoresBumpers = false;

    std::unique_ptr<Quenby::Particles::BurstEmitter> DustEmitter;
    std::unique_ptr<Quenby::Particles::BurstEmitter> SparkEmitter;
    std::unique_ptr<Quenby::Particles::BurstEmitter> ColourEmitter;
    std::unique_ptr<Quenby::Particles::ParticleEmitter> TrailEmitter;
    UI::RaceHudGauge PowerGauge;
    BlinkTimer Blink{0.5f};
    Body* Wheel = nullptr;
    Gameplay::TimeCounter* Points;
    std::map<std::string, bool> Collected;
    Quenby::Display::QBAsset StarIcon;
    float BoostAngle = 0.0f;
    float BoostPower = 0.0f;
    float StartTimer = 0.0f;
    float FinishTimer = 0.0f;
    float PhaseDuration = 5.0f;
    Color CycleColour = Color::White;
    float CycleTimer = 0.0f;
    Rectangle ThrustBlockedArea;
    float ThrustRampTime = 0.0f;
    float ThrustRampLength = MinimumRampLength;
    bool Celebrating = false;
    int32_t Stars = 0;
    float StarTextScale = 0.0f;
    float StarTextAlpha = 0.0f;
    Vector2 StarTextPosition{0.0f, 0.0f};
    Vector2 LastPosition{0.0f, 0.0f};
    bool Finished = false;
    bool Slowed = false;
    bool OnSlowSurface = false;
    // The ground body of the accepted wheel contact; one that leaves the world raises no separation.
    const Body* GroundBody = nullptr;

private:
    static const Quenby::Physics::BodyTag* TagOf(const Body* body);
    void BuildBodies();

    std::shared_ptr<Quenby::Physics::BodyTag> boxTag;
    std::shared_ptr<Quenby::Physics::BodyTag> wheelTag;
    // Cleared when the racer goes, so handlers of bodies that outlive it do nothing.
    std::shared_ptr<PlayerCharacter*> self_ = std::make_shared<PlayerCharacter*>(this);
};

}  // namespace ZellCore::Characters
