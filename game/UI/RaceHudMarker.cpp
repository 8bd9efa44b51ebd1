/*
 * Counts the race time and eases a clock icon in beside it. Reset gives the icon its starting
 * look, Update moves icon and time on together, and Draw ties the text's alpha and size to the
 * icon's.
 */
#include "game/UI/RaceHudMarker.h"

#include "engine/Display/GlyphFont.h"
#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "game/UI/HudText.h"
#include "services/Content/OptionalContent.h"

namespace ZellCore::UI {

using Quenby::Platform::DeviceInfo;

RaceHudMarker::~RaceHudMarker() {
    // A newer marker may already have taken current_, and destroying the older one must leave that
    // in place.
    if (current_ == this) current_ = nullptr;
}

RaceHudMarker::RaceHudMarker() {
    current_ = this;
    const float w = float(Quenby::Display::Screen::Width);
    if (DeviceInfo::Family == DeviceInfo::FamilyTablet) {
        icon.Position = Vector2(450.0f, 50.0f);
        textPosition = Vector2(487.0f, 50.0f);
    } else {
        icon.Position = Vector2(w / 2.0f - 15.0f, 25.0f);
        textPosition = Vector2(w / 2.0f + 5.0f, 25.0f);
    }
}

void RaceHudMarker::Reset() {
    time = 0.0f;
    icon.Alpha = 0.0f;
    icon.Scale = Vector2(1.5f, 1.5f);
}

void RaceHudMarker::LoadContent(Quenby::Content::ContentCache& cache) { OptionalContent::SetTexture(icon, cache, IconTexture); }

void RaceHudMarker::Update(const Quenby::Utilities::GameClock& clock) {
    icon.Alpha += (1.0f - icon.Alpha) * 0.1f;
    // Closes a tenth of the gap per call: from 1.5 to 1.45, then 1.405.
    icon.Scale = Vector2::Lerp(icon.Scale, Vector2(1.0f, 1.0f), 0.1f);
    time += clock.ElapsedSeconds();
}

void RaceHudMarker::Draw(Corbel::Framework::Graphics::SpriteBatch& batch) {
    icon.Draw(batch);
    // The text scale falls from 1.2 to 0.8 as the icon's falls from 1.5 to 1.
    Quenby::Display::GlyphFont::DrawString(batch, FormatTime(time, 1), textPosition,
                                           Corbel::Framework::Color::White * icon.Alpha, TextScale * icon.Scale.X, 0);
}

}  // namespace ZellCore::UI
