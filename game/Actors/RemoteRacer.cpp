/*
 * Turns queued samples into smooth motion of a local body. Update works in a fixed order:
 * TakeSamples renews the two-sample history and the state flags, the motion step moves the body,
 * UpdateParts matches the parts to the bits, and CharacterBase::Update then animates from the
 * result. Respawn resets the history so that no old motion carries over. After EmitBurst sets
 * Crashed, samples are still drained and the base still updates, but motion stops until a Respawn
 * clears the flag.
 */
#include "game/Actors/RemoteRacer.h"

#include <algorithm>
#include <cmath>

#include "engine/Display/Camera.h"
#include "engine/Physics/UnitConverter.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/MathUtil.h"
#include "engine/Utilities/TextHelper.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"
#include "framework/graphics/Texture2D.h"
#include "game/Multiplayer/RaceSession.h"
#include "game/Screens/GameplayScreen.h"
#include "game/UI/RaceHudMarker.h"

namespace ZellCore::Actors {

using Multiplayer::RaceSession;
using Quenby::Physics::UnitConverter;
using Quenby::Platform::DeviceInfo;

namespace {
// Inside [low, high]; the low bound wins when the range is empty (a label wider than the view).
float Hold(float value, float low, float high) { return std::max(low, std::min(value, high)); }
}  // namespace

RemoteRacer::RemoteRacer(PhysicsWorld* world, int32_t tag, Quenby::Display::Camera* camera)
    : CharacterBase(world), Camera(camera), Tag(tag) {}

void RemoteRacer::Launch(Vector2 startPosition) {
    // Respawn leaves this flag alone, so a later Respawn, which sets Alpha to 0, fades in again
    // without a new Launch.
    Launched = true;
    Respawn(startPosition);
}

void RemoteRacer::Respawn(Vector2 position) {
    LastSample = Multiplayer::RemoteSample();
    LastSample.Position = position;
    if (body) SetPosition(position);
    // With both positions equal and both velocities zero, the two projections in Update stay at
    // the start until a sample is taken.
    Position = PreviousPosition = position;
    Velocity = PreviousVelocity = Vector2(0.0f, 0.0f);
    SampleTime = PreviousSampleTime = 0.0f;
    Target = position;
    CharacterBase::Respawn(UnitConverter::ToDisplayUnits(position));
}

void RemoteRacer::TakeSamples() {
    while (RaceSession::HasSamples()) {
        const Multiplayer::RemoteSample s = RaceSession::DequeueSample();
        const float gap = s.Time - LastSample.Time;
        // The gap is measured from the last sample taken. After one at 5.0 s, 5.1 is taken, while
        // 4.9 and 7.0 are skipped. The negated form also drops a gap that is not a number.
        if (!(gap > 0.0f && gap < MaxSampleGap)) continue;
        LastSample = s;
        SetStateBits(s.StateBits);
        // The current values must move to the Previous fields before the new sample overwrites
        // them.
        PreviousPosition = Position;
        PreviousVelocity = Velocity;
        PreviousSampleTime = SampleTime;
        Position = s.Position;
        Velocity = s.Velocity;
        SampleTime = s.Time;
    }
}

void RemoteRacer::Update(const GameClock& clock) {
    TakeSamples();
    if (!Crashed) {
        // Closes a tenth of the remaining gap on each call: 0.1, 0.19, 0.271 and so on from 0.
        if (Launched) Alpha = Alpha + (1.0f - Alpha) * 0.1f;
        // Normalizing a vector near zero gives no useful direction, so a nearly still racer faces
        // right.
        Facing = LastSample.Velocity.Length() > 0.1f ? Vector2::Normalize(LastSample.Velocity) : Vector2(1.0f, 0.0f);

        const float t = Screens::GameplayScreen::RaceClock().GetTime();
        // Both samples are carried along their velocities to the local time t, and k shifts the
        // weight from the older to the newer over Latency. With a Latency of 0.1 and a sample at
        // 5.0, k is 0.5 at t = 5.05 and stays 1 from 5.1 on.
        const Vector2 a = PreviousPosition + PreviousVelocity * (t - PreviousSampleTime);
        const Vector2 b = Position + Velocity * (t - SampleTime);
        float k = (t - SampleTime) / RaceSession::Latency;
        // Zero divided by zero is not a number, which clamp would not catch. A sample ahead of the
        // local clock gives a negative k, held at 0.
        k = std::isnan(k) ? 1.0f : std::clamp(k, 0.0f, 1.0f);
        Target = Quenby::Utilities::MathUtil::SmootherStep(a, b, k);
        if (body) {
            const Vector2 at = GetSimPosition();
            SetPosition(at + (Target - at) * 0.3f);
        }

        // SpinRate is an angle per frame, so it is added below without the elapsed time. On the
        // ground it nears 25 per second, about 0.42 a frame at 60 frames per second; in the air it
        // loses 2 % per frame.
        if (OnGround)
            SpinRate += (clock.ElapsedSeconds() * 25.0f - SpinRate) * 0.2f;
        else
            SpinRate += (0.0f - SpinRate) * 0.02f;
        SpinAngle += SpinRate;
        UpdateParts();
    }
    // Also runs after a crash, so that the burst's particles keep moving.
    CharacterBase::Update(clock);
}

void RemoteRacer::UpdateParts() {
    const int32_t bits = LastSample.StateBits;
    // The GetEnabled checks here and below keep a bit that stays set from starting its part again
    // each frame. PartBWasActive remembers the bit, so Detach runs once, on the frame it clears.
    if (bits & BitPartB) {
        if (!PartB->GetEnabled()) PartB->Activate();
        PartBWasActive = true;
    } else if (PartBWasActive) {
        PartB->Detach(UnitConverter::ToDisplayUnits(LastSample.Velocity));
        PartBWasActive = false;
    } else {
        PartB->Deactivate();
    }
    if (bits & BitPartC) {
        if (!PartC->GetEnabled()) PartC->Enable(false);
    } else {
        PartC->Deactivate();
    }
    if (bits & BitPartA) {
        if (!PartA->GetEnabled()) PartA->Enable(false);
    } else {
        PartA->Deactivate();
    }
}

void RemoteRacer::UpdateBoost(const GameClock& clock) {
    // The base version emits on every call, so the opponent's boost bit, stored by SetStateBits,
    // decides here whether it runs.
    if (BoostTriggered) CharacterBase::UpdateBoost(clock);
}

void RemoteRacer::EmitBurst() {
    if (body)
        CrashEmitter->Burst(GetDisplayPosition(), 100.0f, 100.0f, int(20.0f * DeviceInfo::PerformanceFactor), 1.0f, 1.0f,
                            Vector2(0.0f, 0.0f));
    // Set even without a body, so Update and Draw stop the racer although no burst was shown.
    Crashed = true;
}

Corbel::Framework::Vector2 RemoteRacer::NameAnchor() const {
    Vector2 anchor = (body ? GetDisplayPosition() : Vector2(0.0f, 0.0f)) + Vector2(0.0f, -75.0f);
    if (!NameFont || !Camera) return anchor;
    const Vector2 size = NameFont->MeasureString(RaceSession::OpponentName) * DeviceInfo::DisplayScale;
    const auto view = Camera->GetVisibleRectangle(1.0f);
    // Half the label's size is kept free at each edge: in a view from 0 to 800, a label 100 wide
    // has its centre held between 50 and 750. The size includes DisplayScale because Draw uses the
    // same scale.
    anchor.X = Hold(anchor.X, float(view.X) + size.X / 2.0f, float(view.X) + float(view.Width) - size.X / 2.0f);
    anchor.Y = Hold(anchor.Y, float(view.Y) + size.Y / 2.0f, float(view.Y) + float(view.Height) - size.Y / 2.0f);
    return anchor;
}

void RemoteRacer::Draw(SpriteBatch& batch) {
    CharacterBase::Draw(batch);
    if (Crashed || !NameFont) return;
    Quenby::Utilities::TextHelper::DrawString(batch, *NameFont, RaceSession::OpponentName, NameAnchor(),
                                              Color(255, 0, 0, 255) * Alpha, 1, DeviceInfo::DisplayScale);
}

void RemoteRacer::DrawWheel(SpriteBatch& batch) {
    // Without a body there is no position to draw at; the other part draws check the same.
    if (!body || !WheelTexture) return;
    batch.Draw(WheelTexture, GetDisplayPosition() + Vector2(0.0f, 65.0f), std::nullopt, Tint * Alpha, SpinAngle, WheelOrigin,
               DeviceInfo::DisplayScale, Corbel::Framework::SpriteEffects::None, 0.0f);
}

void RemoteRacer::DrawBody(SpriteBatch& batch) {
    if (!body) return;
    Animator.Draw(batch, GetDisplayPosition() + Vector2(-5.0f, -10.0f), 0.0f, DeviceInfo::DisplayScale * 1.65f,
                  Color(169, 169, 169, 255) * Alpha, Corbel::Framework::SpriteEffects::None);
}

void RemoteRacer::DrawPartB(SpriteBatch& batch) {
    if (body) PartB->Draw(batch, GetDisplayPosition(), 0.0f, Color::White);
}

void RemoteRacer::DrawPartC(SpriteBatch& batch) {
    if (body) PartC->Draw(batch, GetDisplayPosition(), Facing, Color::White);
}

void RemoteRacer::DrawPartA(SpriteBatch& batch) {
    if (body) PartA->Draw(batch, GetDisplayPosition(), Facing, Color::White);
}

}  // namespace ZellCore::Actors
