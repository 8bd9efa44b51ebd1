/*
 * Keeps a set of sprites evenly spaced on a circle and turns them together. Each sprite's own
 * rotation is also its angle on the circle, so no separate angle is stored. LoadContent must run
 * before the sprites have a texture to draw.
 */
#include "game/Display/DeviceScale.h"
#include "game/Screens/Frontend/SparkleRing.h"

#include <numbers>

#include "engine/Content/ContentCache.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/MathUtil.h"
#include "engine/Utilities/RandomHelper.h"
#include "framework/graphics/SpriteBatch.h"

namespace ZellCore::Screens {

using Corbel::Framework::Vector2;
using Quenby::Utilities::MathUtil;

namespace {
using ZellCore::Display::DisplayScale;
}  // namespace

SparkleRing::SparkleRing(Vector2 ringCentre, int count) : radius(200.0f / DisplayScale()), centre(ringCentre) {
    for (int k = 0; k < count; ++k) {
        // With 15 sparkles the step is 24 degrees; a count of 0 leaves the ring empty without
        // reaching the division.
        const float angle = float(k * 2.0 * std::numbers::pi / count);
        Quenby::Display::QBAsset sparkle(centre + MathUtil::VectorFromAngle(angle) * radius, angle,
                                         Quenby::Utilities::RandomHelper::NextFloat(1.0f, 1.5f));
        sparkles.push_back(sparkle);
    }
}

void SparkleRing::LoadContent(Quenby::Content::ContentCache& content) {
    for (auto& sparkle : sparkles) sparkle.SetTexture(content, SparkleTexture, Quenby::Content::CachePriority::Screen);
}

void SparkleRing::Update(const Quenby::Utilities::GameClock& clock) {
    for (auto& sparkle : sparkles) {
        sparkle.Rotation = float(double(sparkle.Rotation) + double(clock.ElapsedSeconds()) * 0.2);
        // Positions are worked out afresh from the centre, so a new centre from SetCentre shows
        // after the next Update.
        sparkle.Position = centre + MathUtil::VectorFromAngle(sparkle.Rotation) * radius;
    }
}

void SparkleRing::Draw(Corbel::Framework::Graphics::SpriteBatch& batch) const {
    for (const auto& sparkle : sparkles) sparkle.Draw(batch);
}

}  // namespace ZellCore::Screens
