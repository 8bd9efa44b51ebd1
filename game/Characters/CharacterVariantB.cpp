/*
 * Records a run, keeps the best one and shows it as a second racer. Best samples come from a run
 * file or from StartRun, AddSample and EndRun in that order. GetPositionAt advances PlaybackIndex
 * through them, and that index also selects the wheel angle and the ground or air animation.
 * Follow is another source of position: it smooths the motion of a physics object into
 * DisplayPosition. Active gates following, drawing and ending a run, so StartRun or SetActive must
 * come first.
 */
#include "game/Characters/CharacterVariantB.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/Content/ContentCache.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Physics/UnitConverter.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/MathUtil.h"
#include "engine/Utilities/Parser.h"
#include "engine/Utilities/RandomHelper.h"
#include "engine/Utilities/RoundedText.h"
#include "engine/Utilities/TextHelper.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "platform/foundation/RegularFile.h"
#include "physics/dynamics/Body.h"
#include "scene/LayerSystem/RecordText.h"

namespace ZellCore::Characters {

using Corbel::Framework::FormatException;
using Corbel::Framework::Vector2;
using Quenby::Utilities::Parser;

// An infinite best time stands for "no best run": a finite time beats it, and Follow and the label
// test for it.
CharacterVariantB::CharacterVariantB(PhysicsWorld* world, float factor)
    : CharacterBase(world), Factor(factor), BestTime(std::numeric_limits<float>::infinity()) {
    Alpha = 0.2f;
}

// A file that cannot be read ends in a ContentLoadException, before the current best run is
// touched.
void CharacterVariantB::LoadRun(const std::string& name) {
    const std::string path = name + RunSuffix;
    std::string why;
    const std::optional<std::string> data = ::Platform::RegularFile::Read(path, RunFile::MaxFileBytes, &why);
    if (!data)
        throw Corbel::Framework::Content::ContentLoadException(why.empty() ? "Run file " + ::Platform::RegularFile::Quoted(path) + " cannot be opened."
                                                                           : "Run file " + why + ".");
    LoadRunText(*data, path);
}

void CharacterVariantB::LoadRunText(const std::string& text, const std::string& path) {
    RunPath = path;
    // The text is parsed in full before the samples and time change, so an exception from the
    // parser leaves the old best run in place.
    RunFile file = RunFile::Read(text, RunPath);
    BestSamples.insert(BestSamples.end(), file.Samples.begin(), file.Samples.end());
    BestTime = file.Best;
    RunName = file.Name;
    RunNumber = file.Number;
}

std::string CharacterVariantB::BestRunText() const { return RunFile::Write(BestTime, RunName, RunNumber, BestSamples); }

void CharacterVariantB::StartRun(Vector2 displayPosition) {
    Active = true;
    RecordTimer = 0.0f;
    // GetPositionAt searches forward only, so each run has to rewind the index.
    PlaybackIndex = 0;
    DisplayPosition = displayPosition;
    LiveSamples.clear();
    // A grounded sample at time 0 makes the path begin at the start position.
    AddSample(0.0f, displayPosition, 0.0f, true);
}

void CharacterVariantB::AddSample(float time, Vector2 position, float angle, bool grounded) {
    LiveSamples.emplace_back(time, position, angle, grounded);
}

void CharacterVariantB::EndRun() {
    if (!Active) return;
    // The run's time is that of its last sample, so the finishing sample must be added before this
    // call. Calling again does nothing, because Active is then false.
    if (!LiveSamples.empty() && LiveSamples.back().Time < BestTime) {
        BestSamples = LiveSamples;
        BestTime = LiveSamples.back().Time;
    }
    Active = false;
}

float CharacterVariantB::GetLastSampleTime() const { return LiveSamples.empty() ? 0.0f : LiveSamples.back().Time; }

// Interpolates between the two samples around the time. With samples at 1.0 s (X 100) and 1.2 s (X
// 140), a time of 1.05 gives w = 0.25 and X = 110. Past the end, the last position is held. The
// result is returned only; DisplayPosition is not changed.
CharacterVariantB::Vector2 CharacterVariantB::GetPositionAt(float time) {
    if (BestSamples.empty()) return DisplayPosition;
    const auto last = static_cast<int32_t>(BestSamples.size()) - 1;
    // EndRun may have replaced the samples with a shorter list since the last call.
    PlaybackIndex = std::clamp(PlaybackIndex, 0, last);
    while (PlaybackIndex < last && BestSamples[static_cast<size_t>(PlaybackIndex + 1)].Time <= time) ++PlaybackIndex;
    const PartSpec& a = BestSamples[static_cast<size_t>(PlaybackIndex)];
    if (PlaybackIndex == last) return a.Position;
    const PartSpec& b = BestSamples[static_cast<size_t>(PlaybackIndex + 1)];
    const float span = b.Time - a.Time;
    // Two samples with the same time would divide by zero; the later one is used instead.
    const float w = span > 0.0f ? (time - a.Time) / span : 1.0f;
    return b.Position * w + a.Position * (1.0f - w);
}

void CharacterVariantB::Follow(const GameClock& clock, float raceTime, const Quenby::Physics::PhysicsObject& object) {
    if (!Active || !object.GetBody()) return;
    // Only some calls, picked at random, take a new reading. The rest carry on from the stored
    // pair, so the motion has to be extrapolated and blended.
    if (Quenby::Utilities::RandomHelper::Next(0, 9) > 3) {
        FollowPreviousPosition = FollowPosition;
        FollowPreviousVelocity = FollowVelocity;
        FollowPreviousTime = FollowTime;
        FollowPosition = object.GetSimPosition();
        FollowVelocity = object.GetLinearVelocity();
        // The stored time lies one interval ahead. For a reading at 5.0 with an interval of 0.1 it
        // is 5.1, so at 5.0 the newer estimate is the reading itself and s is -1; at 5.1 s is 0
        // and at 5.2 it is 1.
        FollowTime = raceTime + FollowInterval;
    }
    const float now = raceTime;
    const Vector2 e1 = FollowPreviousPosition + FollowPreviousVelocity * (now - FollowPreviousTime + FollowInterval);
    const Vector2 e2 = FollowPosition + FollowVelocity * (now - FollowTime + FollowInterval);
    const float s = (now - FollowTime) / FollowInterval;
    const Vector2 p = Quenby::Utilities::MathUtil::SmootherStep(e1, e2, s);
    // Without a best run the picture stays put, but the readings above are still kept up to date.
    if (std::isinf(BestTime)) return;
    UpdateAnimation(clock);
    DisplayPosition = Quenby::Physics::UnitConverter::ToDisplayUnits(p);
}

void CharacterVariantB::DrawPath(SpriteBatch& batch, Corbel::Framework::Rectangle view) const {
    if (!Active || !Quenby::Content::ContentCache::SmallMarker) return;
    for (const PartSpec& s : BestSamples) {
        // Tests each sample against the view, so that a long path costs draws only for its visible
        // points.
        if (!view.Contains(Quenby::Utilities::TruncateToInt(s.Position.X), Quenby::Utilities::TruncateToInt(s.Position.Y))) continue;
        batch.Draw(Quenby::Content::ContentCache::SmallMarker, s.Position - Vector2(2.0f, 2.0f), Color::White * 0.5f);
    }
}

std::string CharacterVariantB::BestLabelText() const {
    if (std::isinf(BestTime)) return NoBestText;
    // A best of 12.345 by "you" with number 2 reads "Best 12.345 s by you, run 2."
    return BestLabel + Quenby::Utilities::RoundedText(BestTime, 3) + ByLabel + RunName + NumberLabel +
           std::to_string(RunNumber) + LabelEnd;
}

void CharacterVariantB::DrawBestLabel(SpriteBatch& batch, const Corbel::Framework::Graphics::SpriteFont& font, Vector2 position,
                                      Color colour, int alignment) const {
    Quenby::Utilities::TextHelper::DrawString(batch, font, BestLabelText(), position, colour, alignment);
}

// Gives the animation and the wheel angle the same sample. The pointer refers into BestSamples, so
// it must not be kept across a change to that list.
const PartSpec* CharacterVariantB::PlaybackSample() const {
    if (BestSamples.empty()) return nullptr;
    const size_t i = static_cast<size_t>(std::clamp<int32_t>(PlaybackIndex, 0, static_cast<int32_t>(BestSamples.size()) - 1));
    return &BestSamples[i];
}

void CharacterVariantB::UpdateAnimation(const GameClock& clock) {
    // The clip is chosen before the base class steps the animation. Without samples the current
    // clip stays.
    if (const PartSpec* sample = PlaybackSample())
        Animator.Play(sample->Grounded ? GroundAnimation.get() : AirAnimation.get());
    CharacterBase::UpdateAnimation(clock);
}

// Paints the wheel and body itself and does not call the base Draw, which is why the five hooks
// below are not needed by it.
void CharacterVariantB::Draw(SpriteBatch& batch) {
    const PartSpec* sample = PlaybackSample();
    if (!Active || !sample) return;
    const float scale = Quenby::Platform::DeviceInfo::DisplayScale;
    if (WheelTexture)
        batch.Draw(WheelTexture, DisplayPosition + Vector2(0.0f, 65.0f), std::nullopt, Color::White, sample->Angle, WheelOrigin,
                   scale, Corbel::Framework::SpriteEffects::None, 0.0f);
    if (IdleAnimation) Animator.Draw(batch, DisplayPosition - Vector2(0.0f, 20.0f), 0.0f, scale * 1.65f);
}

// The base class declares these hooks pure, so they must exist for this class to be created; a
// call to one throws.
void CharacterVariantB::DrawPartA(SpriteBatch&) { throw Corbel::Framework::NotImplementedException("CharacterVariantB::DrawPartA"); }
void CharacterVariantB::DrawPartC(SpriteBatch&) { throw Corbel::Framework::NotImplementedException("CharacterVariantB::DrawPartC"); }
void CharacterVariantB::DrawPartB(SpriteBatch&) { throw Corbel::Framework::NotImplementedException("CharacterVariantB::DrawPartB"); }
void CharacterVariantB::DrawBody(SpriteBatch&) { throw Corbel::Framework::NotImplementedException("CharacterVariantB::DrawBody"); }
void CharacterVariantB::DrawWheel(SpriteBatch&) { throw Corbel::Framework::NotImplementedException("CharacterVariantB::DrawWheel"); }

}  // namespace ZellCore::Characters
