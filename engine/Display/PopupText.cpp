/*
 * Runs popups from setup through motion and removal to drawing. Age divided by lifetime gives a
 * fraction t, from which the motion sets the alpha and, for some motions, the scale; the offset is
 * pushed along step by step, and drawing adds it to the fixed start position. Fading therefore
 * follows the clock, while the distance covered depends on how many updates run.
 */
#include "engine/Display/PopupText.h"

#include <cmath>
#include <iostream>

#include "engine/Display/GlyphFont.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/Parser.h"
#include "engine/Utilities/TextHelper.h"
#include "framework/core/Exceptions.h"

namespace Quenby::Display {

PopupText::PopupText(std::string text, Vector2 position, Corbel::Framework::Color color, float lifetime,
                     PopupMotion motion) {
    Initialize(std::move(text), position, color, lifetime, 1.0f, motion);
}

// A null texture is accepted: the popup then keeps a zero origin, and DrawWithFont shows its
// placeholder text.
PopupText::PopupText(std::shared_ptr<Texture2D> texture, Vector2 position, Corbel::Framework::Color color,
                     float lifetime, float scale, PopupMotion motion) {
    Initialize(SpritePlaceholder, position, color, lifetime, scale, motion);
    Texture = std::move(texture);
    if (Texture) {
        Origin = Vector2(static_cast<float>(Texture->Width() / 2.0), static_cast<float>(Texture->Height() / 2.0));
    }
}

// Takes the value as given, so the text needs no leading plus sign.
PopupText::PopupText(std::string text, Vector2 position, Corbel::Framework::Color color, float lifetime,
                     int value, PopupMotion motion)
    : Text(std::move(text)), Value(value), Position(position), Color(color), Alpha(1.0f), Lifetime(lifetime),
      Motion(motion) {}

void PopupText::Initialize(std::string text, Vector2 position, Corbel::Framework::Color color, float lifetime,
                           float scale, PopupMotion motion) {
    Text = std::move(text);
    Position = position;
    Color = color;
    Lifetime = lifetime;
    BaseScale = scale;
    Motion = motion;
    Alpha = 1.0f;
    // A text such as "+250" also sets Value to 250, which RiseByValue turns into size. Other texts
    // leave Value as it was.
    if (!Text.empty() && Text[0] == '+') {
        try {
            Value = Utilities::Parser::ParseInt(Text.substr(1));
        } catch (const Corbel::Framework::Exception&) {
            std::cerr << "PopupText: \"" << Text << "\" has no number after its plus sign\n";
            // The popup still shows its text; a value of 0 merely gives it the plain size.
            Value = 0;
        }
    }
}

// Expects t from 0 at birth to 1 at the end of life. Each call adds to the offset, so it must run
// once per update.
void PopupText::ApplyMotion(float t, Vector2 drift) {
    // Screen y grows downwards, so the -5 lifts the popup: a drift of (2, 1) gives a step of (3,
    // -4).
    const Vector2 rise(static_cast<float>(1.5 * drift.X), static_cast<float>(static_cast<double>(drift.Y) - 5.0));
    switch (Motion) {
        case PopupMotion::RiseByValue: {
            Alpha = 1.0f - t;
            // A value below 1 has no logarithm worth showing; it draws at the plain size.
            const double growth = Value >= 1 ? 1.0 + 0.5 * std::log10(static_cast<double>(Value)) : 1.0;
            // Growth is logarithmic, so large values stay in bounds: 100 doubles the size and
            // 10000 triples it, before the display scale.
            Scale = static_cast<float>(growth * Platform::DeviceInfo::DisplayScale);
            Offset = Offset + rise;
            break;
        }
        case PopupMotion::Rise:
            // Opaque for the first half of the life, then fading evenly: t = 0.75 gives 0.5.
            Alpha = t < 0.5f ? 1.0f : static_cast<float>(2.0 * (1.0 - t));
            Scale = 1.0f;
            Offset = Offset + rise;
            break;
        case PopupMotion::Swell:
            // Grows in place from half size towards full size. The second half leaves Scale at the
            // last value set and drifts while fading.
            if (t < 0.5f) {
                Alpha = 1.0f;
                Scale = static_cast<float>(0.5 + t);
            } else {
                Alpha = static_cast<float>(2.0 * (1.0 - t));
                Offset = Offset + drift;
            }
            break;
        case PopupMotion::Pop:
            // Fades in while shrinking from 1.5 to 1: t = 0.05 gives alpha 0.5 and scale 1.25.
            if (t < 0.1f) {
                Alpha = static_cast<float>(10.0 * t);
                Scale = static_cast<float>(1.5 - 5.0 * t);
            } else if (t <= 0.9f) {
                Alpha = 1.0f;
                Scale = 1.0f;
            } else {
                // Fades and shrinks together over the last tenth: t = 0.95 gives about 0.5 for
                // both.
                Alpha = static_cast<float>(1.0 - 10.0 * (static_cast<double>(t) - 0.9));
                Scale = Alpha;
            }
            Offset = Offset - drift * 0.75f;
            break;
    }
}

void PopupTextList::Update(const Utilities::GameClock& clock, Vector2 drift) {
    std::size_t i = 0;
    while (i < popups.size()) {
        PopupText& popup = popups[i];
        // Tested before the motion, so t cannot pass 1 and the fades do not run below 0.
        if (popup.Age > popup.Lifetime) {
            // Erasing moves the next popup to index i, so i must not advance; the reference taken
            // above is no longer valid.
            popups.erase(popups.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A lifetime of 0 counts as finished and avoids a division by zero.
        const float t = popup.Lifetime > 0.0f ? popup.Age / popup.Lifetime : 1.0f;
        popup.ApplyMotion(t, drift);
        // Ageing after the motion lets a new popup with a positive lifetime start at t = 0.
        popup.Age = popup.Age + clock.ElapsedSeconds();
        ++i;
    }
}

void PopupTextList::Draw(SpriteBatch& batch) const {
    for (const PopupText& popup : popups) {
        GlyphFont::DrawString(batch, popup.Text, popup.Position + popup.Offset, popup.Color * popup.Alpha,
                              popup.Scale, 0.0f, 1);
    }
}

// The given colour replaces the popup's own for texts. Sprites keep their own colour and are drawn
// only when the given one is opaque white, so the short overload, which passes black, leaves them
// out.
void PopupTextList::DrawWithFont(SpriteBatch& batch, SpriteFont& font, Color color, Vector2 offset) const {
    const Color white(255, 255, 255, 255);
    for (const PopupText& popup : popups) {
        const Vector2 at = popup.Position + popup.Offset + offset;
        if (!popup.Texture) {
            Utilities::TextHelper::DrawString(batch, font, popup.Text, at, color * popup.Alpha, 1,
                                              popup.Scale * popup.BaseScale);
        } else if (color == white) {
            batch.Draw(popup.Texture, at, std::nullopt, popup.Color * popup.Alpha, 0.0f, popup.Origin, popup.Scale,
                       Corbel::Framework::SpriteEffects::None, 0.0f);
        }
    }
}

void PopupTextList::DrawWithFont(SpriteBatch& batch, SpriteFont& font) const {
    DrawWithFont(batch, font, Color(0, 0, 0, 255), Vector2(0.0f, 0.0f));
}

}  // namespace Quenby::Display
