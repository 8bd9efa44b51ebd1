/*
 * Plays pictures one after another, the incoming one fading in on top of the outgoing one. Add
 * hands the list's fade time to each entry, whose IsEnding then tells the list's Update when to
 * advance current and keep the old index in previous. The outgoing entry goes on being updated, so
 * it keeps zooming beneath the new one. An entry's own elapsed time starts with its first update.
 */
#include "game/UI/ScrollList.h"

#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/MathUtil.h"

namespace ZellCore::UI {

using Quenby::Utilities::MathUtil;

ScrollListEntry::ScrollListEntry(float entryDuration, std::string image)
    : ScrollListEntry(entryDuration, std::move(image), "", 0.5f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f) {}

ScrollListEntry::ScrollListEntry(float entryDuration, std::string image, std::string overlayPicture)
    : ScrollListEntry(entryDuration, std::move(image), std::move(overlayPicture), 0.5f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f) {}

ScrollListEntry::ScrollListEntry(float entryDuration, std::string image, std::string overlayPicture, float fx, float fy,
                                 float fromScale, float toScale, float fromRotation, float toRotation)
    : hasOverlay(!overlayPicture.empty()),
      imageName(std::move(image)),
      overlayName(std::move(overlayPicture)),
      duration(entryDuration),
      startScale(fromScale, fromScale),
      endScale(toScale, toScale),
      startRotation(fromRotation),
      endRotation(toRotation) {
    using Quenby::Display::Screen;
    // The parameter of the same name hides the member and has already been moved from, hence
    // this->.
    this->image = Quenby::Display::QBAsset(Screen::Center, startRotation, 1.0f, Corbel::Framework::Color::White, 0.0f);
    this->image.Scale = startScale;
    if (hasOverlay)
        overlay = Quenby::Display::QBAsset(Vector2(float(double(Screen::Width) * fx), float(double(Screen::Height) * fy)),
                                           0.0f, 1.0f, Corbel::Framework::Color::White, 0.0f);
}

void ScrollListEntry::LoadContent(Quenby::Content::ContentCache& cache) {
    image.SetTexture(cache, imageName, Quenby::Content::CachePriority::Screen);
    if (hasOverlay) overlay.SetTexture(cache, overlayName, Quenby::Content::CachePriority::Screen);
}

// Clearing fadingIn makes Update leave the alpha alone from here on; elapsed time, scale and
// rotation are not touched.
void ScrollListEntry::Reset() {
    image.Alpha = 1.0f;
    overlay.Alpha = 1.0f;
    fadingIn = false;
}

void ScrollListEntry::Update(const Quenby::Utilities::GameClock& clock) {
    if (fadingIn) {
        // Starts from the present alpha, so each step builds on the one before. A fade time of 0
        // uses t = 1 and avoids the division.
        image.Alpha = MathUtil::SmootherStep(image.Alpha, 1.0f, fadeTime > 0.0f ? float(double(elapsed) / fadeTime) : 1.0f);
        overlay.Alpha = image.Alpha;
    }
    const float t = duration > 0.0f ? float(double(elapsed) / duration) : 1.0f;
    image.Scale = MathUtil::SmootherStep(startScale, endScale, t);
    image.Rotation = MathUtil::SmootherStep(startRotation, endRotation, t);
    // Added last, so an entry's first update still works with time 0.
    elapsed = float(double(elapsed) + clock.ElapsedSeconds());
}

void ScrollListEntry::Draw(Corbel::Framework::Graphics::SpriteBatch& batch) const {
    image.Draw(batch);
    if (hasOverlay) overlay.Draw(batch);
}

ScrollList::ScrollList(float listFadeTime) : fadeTime(listFadeTime) { enabled = true; }

void ScrollList::Add(ScrollListEntry entry) {
    // The first entry has no picture before it to fade in over.
    if (entries.empty()) entry.Reset();
    entry.SetFadeTime(fadeTime);
    entries.push_back(std::move(entry));
}

void ScrollList::LoadContent(Quenby::Content::ContentCache& cache) {
    for (auto& entry : entries) entry.LoadContent(cache);
}

void ScrollList::Update(const Quenby::Utilities::GameClock& clock) {
    if (entries.empty()) {
        enabled = false;
        return;
    }
    entries[size_t(current)].Update(clock);
    // With a duration of 5 and a fade time of 1 this turns true once elapsed passes 4. The last
    // entry then clears enabled but stays current.
    if (entries[size_t(current)].IsEnding()) {
        if (current < int(entries.size()) - 1) {
            previous = current;
            ++current;
        } else {
            enabled = false;
        }
    }
    if (previous >= 0) entries[size_t(previous)].Update(clock);
}

void ScrollList::Draw(Corbel::Framework::Graphics::SpriteBatch& batch) const {
    // The outgoing picture keeps its alpha, so it must go first for the new one to cover it
    // gradually.
    if (previous >= 0) entries[size_t(previous)].Draw(batch);
    if (!entries.empty()) entries[size_t(current)].Draw(batch);
}

}  // namespace ZellCore::UI
