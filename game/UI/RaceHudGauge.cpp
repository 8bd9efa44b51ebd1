/*
 * Shows a bar that drains as timer runs from 0 to duration. Start sets both and clears alpha,
 * Update moves alpha and timer on and finally stops the gauge, and Draw turns them into rectangles
 * and tints. LoadContent has to come before Draw for anything to appear, since Draw skips a
 * texture that is not there.
 */
#include "game/UI/RaceHudGauge.h"

#include <algorithm>
#include <cmath>

#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/GameClock.h"
#include "framework/graphics/Texture2D.h"
#include "framework/graphics/SpriteBatch.h"
#include "services/Content/OptionalContent.h"

namespace ZellCore::UI {

RaceHudGauge::RaceHudGauge() = default;

void RaceHudGauge::LoadContent(Quenby::Content::ContentCache& cache) {
    frameTexture = OptionalContent::Texture(cache, FrameTexture, Quenby::Content::CachePriority::Shared);
    fillTexture = OptionalContent::Texture(cache, FillTexture, Quenby::Content::CachePriority::Shared);
    if (frameTexture) frameOrigin = Vector2(float(frameTexture->Width()) / 2.0f, float(frameTexture->Height()) / 2.0f);
}

void RaceHudGauge::Start(float seconds, Corbel::Framework::Color colour) {
    alpha = 0.0f;
    timer = 0.0f;
    barColour = colour;
    duration = seconds;
    enabled = true;
}

void RaceHudGauge::Update(const Quenby::Utilities::GameClock& clock) {
    // Each call closes 15% of the gap to full, so alpha goes 0, 0.15, 0.2775. The step follows the
    // number of updates, not the elapsed time.
    if (timer < duration)
        alpha += (1.0f - alpha) * 0.15f;
    else
        alpha += (0.0f - alpha) * 0.2f;
    // The extra 0.1 s leaves time for the fade-out above.
    if (timer > duration + 0.1f) Stop();
    timer += clock.ElapsedSeconds();
}

float RaceHudGauge::Fill() const {
    // Guards the division below; the negated form also catches a NaN duration.
    if (!(duration > 0.0f)) return 0.0f;
    const float fill = 1.0f - timer / duration;
    return std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
}

Corbel::Framework::Rectangle RaceHudGauge::FrameAt(Vector2 position) const {
    using Quenby::Utilities::TruncateToInt;
    // Centres the frame on the position: (400, 100) gives a corner at (345, 80).
    return Corbel::Framework::Rectangle(TruncateToInt(position.X - 110.0f / 2.0f), TruncateToInt(position.Y - 20.0f),
                                        frame.Width, frame.Height);
}

Corbel::Framework::Rectangle RaceHudGauge::BarAt(Vector2 position) const {
    Corbel::Framework::Rectangle inner = FrameAt(position);
    // The negative amounts shrink the frame by 10 on every side, from 110 by 40 to 90 by 20.
    inner.Inflate(-margin, -margin);
    return inner;
}

void RaceHudGauge::Draw(Corbel::Framework::Graphics::SpriteBatch& batch, Vector2 position) {
    const Corbel::Framework::Rectangle inner = BarAt(position);
    if (fillTexture) {
        batch.Draw(fillTexture, inner, Corbel::Framework::Color(112, 128, 144, 255) * alpha);
        Corbel::Framework::Rectangle bar = inner;
        // Drawn over the full-width backing; a fill of 0.25 gives 22.5, cut to 22.
        bar.Width = Quenby::Utilities::TruncateToInt(float(inner.Width) * Fill());
        batch.Draw(fillTexture, bar, barColour * alpha);
    }
    if (frameTexture)
        batch.Draw(frameTexture, position, std::nullopt, Corbel::Framework::Color::White * alpha, 0.0f, frameOrigin,
                   Quenby::Platform::DeviceInfo::DisplayScale, Corbel::Framework::SpriteEffects::None, 0.0f);
}

}  // namespace ZellCore::UI
