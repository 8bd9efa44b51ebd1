/*
 * Shows a row of slots that fades in when an item arrives and out again later. Update moves shown
 * toward the given count by one per call, and each step restarts timer, which drives both the fade
 * and the pulse. A falling count does not lower shown; Reset does.
 */
#include "game/UI/HudPulseSprite.h"

#include <cmath>

#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "services/Content/OptionalContent.h"

namespace ZellCore::UI {

using Quenby::Platform::DeviceInfo;

HudPulseSprite::HudPulseSprite() {
    if (DeviceInfo::Family == DeviceInfo::FamilyTablet)
        position = Vector2(230.0f, 60.0f);
    else if (DeviceInfo::ModelIndex == 5 || DeviceInfo::ModelIndex == 10)
        position = Vector2(140.0f, 30.0f);
    else
        position = Vector2(115.0f, 30.0f);
}

void HudPulseSprite::Reset() {
    scale = 1.0f;
    shown = 0;
    alpha = 0.0f;
    // Far past the 2 s limit, so the row stays faded out until an item arrives.
    timer = 100.0f;
    pulsing = false;
}

void HudPulseSprite::LoadContent(Quenby::Content::ContentCache& cache) {
    fullIcon = OptionalContent::Texture(cache, FullTexture);
    emptyIcon = OptionalContent::Texture(cache, EmptyTexture);
    if (fullIcon) origin = Vector2(float(fullIcon->Width()) / 2.0f, float(fullIcon->Height()) / 2.0f);
}

void HudPulseSprite::Update(const Quenby::Utilities::GameClock& clock, int count) {
    if (shown < count) {
        timer = 0.0f;
        shown += 1;
        // Tested for equality, so items after the third do not start a new pulse.
        if (shown == Slots) pulsing = true;
    }
    if (pulsing) {
        if (timer > 2.0f) pulsing = false;
        // The target flips every third of a second: 1.2 at 0.2 s, 1.0 at 0.5 s.
        const float target = int(timer * 3.0f) % 2 == 0 ? 1.2f : 1.0f;
        scale += (target - scale) * 0.1f;
    }
    alpha += ((timer < 2.0f ? 1.0f : 0.0f) - alpha) * 0.1f;
    timer += clock.ElapsedSeconds();
}

HudPulseSprite::Vector2 HudPulseSprite::SlotPosition(int i) const {
    // An icon 40 wide puts the slots 42 apart.
    const float width = fullIcon ? float(fullIcon->Width()) : 0.0f;
    return position + Vector2(float(i) * width * Spacing, 0.0f);
}

void HudPulseSprite::Draw(Corbel::Framework::Graphics::SpriteBatch& batch) {
    // The easing only creeps toward 0, so a cutoff ends the drawing.
    if (alpha < 0.05f) return;
    for (int i = 0; i < Slots; ++i) {
        const auto& texture = i < shown ? fullIcon : emptyIcon;
        if (!texture) continue;
        batch.Draw(texture, SlotPosition(i), std::nullopt, Corbel::Framework::Color::White * alpha, 0.0f, origin,
                   Vector2(scale, scale), Corbel::Framework::SpriteEffects::None, 0.0f);
    }
}

}  // namespace ZellCore::UI
