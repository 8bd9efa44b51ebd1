/*
 * Slides a banner with a title, wrapped text and an optional icon down from above the screen, and
 * later back up. Load has to come first, because it measures the font and textures that every
 * position and scale derives from. Start and BeginClose each restart one shared timer, which
 * Update turns into a Position between two fixed end points. The state queries compare Position
 * with those end points.
 */
#include "engine/UI/Toast.h"

#include <algorithm>
#include <iostream>

#include "engine/Audio/AudioManager.h"
#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/MathUtil.h"
#include "engine/Utilities/TextHelper.h"
#include "framework/core/Exceptions.h"

namespace ZellCore::UI {

using Quenby::Utilities::MathUtil;

namespace {
int DefaultIconInset() {
    const float scale = Quenby::Platform::DeviceInfo::DisplayScale;
    // Before the device is known the scale is 0; the tablet inset is used then.
    return Quenby::Utilities::TruncateToInt(60.0 / (scale > 0.0f ? scale : 1.0f));
}
}  // namespace

// IconInset is fixed here, so the display scale at construction is the one that counts: 2 gives
// 30, 0 gives 60.
Toast::Toast(std::string title, std::string text, std::string iconName, std::string soundName)
    : Text(std::move(text)),
      Title(std::move(title)),
      IconName(std::move(iconName)),
      SoundName(std::move(soundName)),
      IconInset(DefaultIconInset()) {}

void Toast::Load(Quenby::Content::ContentCache& cache, std::shared_ptr<SpriteFont> textFont,
                 const std::string& backgroundTextureName, const std::string& defaultSoundName) {
    font = std::move(textFont);
    lineHeight = font ? font->MeasureString("X").Y : 0.0f;
    background.SetTexture(cache, backgroundTextureName, Quenby::Content::CachePriority::Persistent);
    if (!IconName.empty()) {
        icon.SetTexture(cache, IconName, Quenby::Content::CachePriority::Persistent);
    }
    if (SoundName.empty()) {
        SoundName = defaultSoundName;
    }
    const double w = background.Width();
    // The text keeps clear of the icon on both sides, so that it stays centred.
    const double inset = IconName.empty() ? IconInset : IconInset + icon.Width() / 2.0;
    // With a 600-wide background, an inset of 60 and an 80-wide icon, the inset grows to 100 and
    // the text wraps at 400.
    wrapWidth = static_cast<float>(std::max(w - 2.0 * inset, 0.0));
    lines = font ? Quenby::Utilities::TextHelper::WrapLines(*font, Text, wrapWidth) : std::vector<std::string>{Text};
    // The banner is drawn for a title and one line of text; each further line makes it half as tall again.
    height = double(background.Height()) * double(lines.size() + 1) / 2.0;
    Arrange(1.0f);
}

// The unscaled height is left untouched, so repeated calls don't compound. Each call also puts the
// banner back at its hidden position.
void Toast::Arrange(float share) {
    scale = share;
    const double w = background.Width(), baseHeight = background.Height(), h = height * double(share);
    // Width follows share alone, while height also stretches for extra lines: a base of 100, a
    // height of 200 and a share of 0.5 give scales of 0.5 and 1.
    background.Scale = Vector2(share, baseHeight > 0.0 ? static_cast<float>(h / baseHeight) : 1.0f);
    icon.Scale = Vector2(share, share);
    lineOffset = Vector2(0.0f, lineHeight * share);
    const Vector2 centre = Quenby::Display::Screen::Center;
    // Positions are centres, so the hidden banner's bottom edge lies Margin above the screen and
    // the shown banner's top edge Margin below its top.
    hiddenPosition = Vector2(centre.X, static_cast<float>(-(h / 2.0 + Margin)));
    shownPosition = Vector2(centre.X, static_cast<float>(h / 2.0 + Margin));
    iconOffset = Vector2(static_cast<float>((-w / 2.0 + IconInset) * double(share)), 0.0f);
    Position = hiddenPosition;
    PlaceAssets();
}

// A height of 200 with room for 150 gives a scale of 0.75. MinimumScale wins over fitting, even
// when room is negative.
void Toast::FitAbove(float bottom) {
    const double room = double(bottom) - Margin;
    Arrange(height > room && height > 0.0 ? std::max(MinimumScale, static_cast<float>(room / height)) : 1.0f);
}

void Toast::Start() {
    IsShowing = true;
    timer = 0.0f;
    if (!SoundName.empty()) {
        // A framework exception from the sound is only logged, so the toast still appears.
        try {
            Quenby::Audio::AudioManager::PlaySound(SoundName);
        } catch (const Corbel::Framework::Exception& e) {
            std::cerr << "Toast: sound \"" << SoundName << "\" not played: " << e.what() << "\n";
        }
    }
}

// The closing slide starts from shownPosition, not the current Position, so closing before the
// banner has arrived makes it jump.
void Toast::BeginClose() {
    IsClosing = true;
    timer = 0.0f;
}

bool Toast::IsShown() const { return Position == shownPosition; }

// IsClosing is needed because Position is also hiddenPosition before the toast starts.
bool Toast::IsFinished() const { return Position == hiddenPosition && IsClosing; }

bool Toast::IsAtRest() const { return Position == hiddenPosition || Position == shownPosition; }

bool Toast::IsReadyToClose() const { return IsShown(); }

void Toast::PlaceAssets() {
    background.Position = Position;
    icon.Position = Position + iconOffset;
}

void Toast::Update(const Quenby::Utilities::GameClock& clock) {
    timer = timer + clock.ElapsedSeconds();
    const float t = SlideDuration > 0.0f ? timer / SlideDuration : 1.0f;
    // IsShowing stays set during closing, so IsClosing must be tested first.
    if (IsClosing) {
        Position = MathUtil::SmootherStep(shownPosition, hiddenPosition, t);
    } else if (IsShowing) {
        Position = MathUtil::SmootherStep(hiddenPosition, shownPosition, t);
    }
    PlaceAssets();
}

// Index 0 is the title and index i is text line i - 1. Two text lines give offsets of -1, 0 and 1
// line heights.
Toast::Vector2 Toast::LineCentre(size_t index) const {
    // The title and the lines, one line apart, centred on the banner.
    return Position + lineOffset * (float(index) - float(lines.size()) / 2.0f);
}

std::vector<Quenby::Utilities::RectangleF> Toast::TextBounds() const {
    std::vector<Quenby::Utilities::RectangleF> bounds;
    if (!font) return bounds;
    for (size_t i = 0; i <= lines.size(); ++i) {
        const Vector2 size = font->MeasureString(i == 0 ? Title : lines[i - 1]) * scale;
        const Vector2 centre = LineCentre(i);
        bounds.emplace_back(centre.X - size.X / 2.0f, centre.Y - size.Y / 2.0f, size.X, size.Y);
    }
    return bounds;
}

Quenby::Utilities::RectangleF Toast::PlateBounds() const {
    const float w = float(background.Width()) * background.Scale.X, h = float(background.Height()) * background.Scale.Y;
    return Quenby::Utilities::RectangleF(background.Position.X - w / 2.0f, background.Position.Y - h / 2.0f, w, h);
}

void Toast::Draw(SpriteBatch& batch) {
    background.Draw(batch);
    if (!IconName.empty()) {
        icon.Draw(batch);
    }
    if (font) {
        const Corbel::Framework::Color white(255, 255, 255, 255);
        for (size_t i = 0; i <= lines.size(); ++i)
            Quenby::Utilities::TextHelper::DrawString(batch, *font, i == 0 ? Title : lines[i - 1], LineCentre(i), white, 1,
                                                      scale);
    }
}

// The empty sound name makes Load substitute the default sound.
AchievementToast::AchievementToast(std::string title, std::string text, float holdSeconds, std::string iconName)
    : Toast(std::move(title), std::move(text), std::move(iconName), std::string()), HoldTime(holdSeconds) {}

// The base moves the banner first, so the frame in which it arrives already counts towards the
// hold.
void AchievementToast::Update(const Quenby::Utilities::GameClock& clock) {
    Toast::Update(clock);
    if (IsShown()) {
        ShownTime = ShownTime + clock.ElapsedSeconds();
    }
}

// The comparison is strict: with a hold of 2 and frames of 0.5 seconds, the fifth shown frame is
// the first that is ready.
bool AchievementToast::IsReadyToClose() const { return IsShown() && ShownTime > HoldTime; }

}  // namespace ZellCore::UI
