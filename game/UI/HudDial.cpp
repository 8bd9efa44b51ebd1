/*
 * Eases the needle, tint, shake, fade and scale a fixed fraction of the way to their targets on
 * each Update, so the speed follows the call rate and not elapsed time. Update leaves its results
 * in the two sprites and Draw just paints them, needle over dial. Reset enlarges the dial to 1.2,
 * and later updates settle it back to 1.
 */
#include "game/UI/HudDial.h"

#include <algorithm>
#include <cmath>

#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/RandomHelper.h"
#include "services/Content/OptionalContent.h"

namespace ZellCore::UI {

using Quenby::Platform::DeviceInfo;

namespace {
constexpr float Pi = 3.14159265358979f;

// A channel eased by a tenth of its own gap toward 255, rounded up so that it arrives.
uint8_t EaseChannel(uint8_t channel) {
    // From 250 the sum is 250.5, which rounds up to 251; cutting it off would leave the channel at
    // 250 for good.
    return uint8_t(std::clamp(std::ceil(float(channel) + (255.0f - float(channel)) * 0.1f), 0.0f, 255.0f));
}
}  // namespace

HudDial::HudDial()
    : position(DeviceInfo::Family == DeviceInfo::FamilyTablet ? Vector2(95.0f, 80.0f) : Vector2(48.0f, 43.0f)) {
    dial.Position = needle.Position = position;
}

void HudDial::Reset() {
    needle.Rotation = EmptyRotation;
    dial.Alpha = 1.0f;
    dial.Scale = Vector2(1.2f, 1.2f);
    tint = Corbel::Framework::Color(255, 255, 255, 255);
}

void HudDial::LoadContent(Quenby::Content::ContentCache& cache) {
    OptionalContent::SetTexture(dial, cache, DialTexture);
    if (OptionalContent::SetTexture(needle, cache, NeedleTexture))
        needle.Origin = Vector2(float(needle.Width()) / 2.0f, float(needle.Height()) * 0.45f);
}

void HudDial::Update(float fuel, float capacity) {
    float r = capacity > 0.0f ? fuel / capacity : 0.0f;
    // A NaN or infinite ratio would get into needle.Rotation, and easing could not bring it out
    // again.
    if (!std::isfinite(r)) r = 0.0f;
    // A ratio of 0 gives π/2 and 1 gives 3π/2, the angle Reset starts the needle from.
    targetAngle = r * Pi + Pi / 2.0f;
    needle.Rotation += (targetAngle - needle.Rotation) * 0.2f;
    if (r < 0.5f) {
        // At r = 0.25 this is 127.5, stored as 127; it nears 255 as r nears 0.5.
        const uint8_t gb = uint8_t(std::clamp(r * 510.0f, 0.0f, 255.0f));
        tint.SetG(gb);
        tint.SetB(gb);
        if (shakeFrames % 5 == 0) {
            const float scale = DeviceInfo::DisplayScale > 0.0f ? DeviceInfo::DisplayScale : 1.0f;
            // With a scale of 1 the reach on each axis is 7.5 at r = 0 and about 2.5 just below
            // half.
            shakeTarget = Vector2(Quenby::Utilities::RandomHelper::NextFloat(-10.0f, 10.0f),
                                  Quenby::Utilities::RandomHelper::NextFloat(-10.0f, 10.0f)) *
                          ((0.75f - r) / scale);
        }
        shakeFrames += 1;
    } else {
        tint.SetG(EaseChannel(tint.GetG()));
        tint.SetB(EaseChannel(tint.GetB()));
        shakeTarget = Vector2(0.0f, 0.0f);
        shakeFrames = 0;
    }
    offset = Vector2::Lerp(offset, shakeTarget, 0.2f);
    dial.Position = needle.Position = position + offset;
    dial.Alpha += (1.0f - dial.Alpha) * 0.1f;
    dial.Scale = Vector2::Lerp(dial.Scale, Vector2(1.0f, 1.0f), 0.1f);
    dial.Color = tint;
    needle.Alpha = dial.Alpha;
    needle.Scale = dial.Scale;
}

void HudDial::Draw(Corbel::Framework::Graphics::SpriteBatch& batch) {
    dial.Draw(batch);
    needle.Draw(batch);
}

}  // namespace ZellCore::UI
