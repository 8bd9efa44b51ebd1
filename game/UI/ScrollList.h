#pragma once
// A timed sequence of full-screen pictures. Each entry zooms and turns smoothly between its start and
// end values over its own duration; the next entry fades in over the last fade time of the one before,
// so consecutive pictures cross-fade. The first entry shows at once; the list stops playing when the last
// entry reaches its final fade time, and that entry stays on screen. Only two entries are updated and
// drawn at a time.
#include <string>
#include <vector>

#include "engine/Components/Activatable.h"
#include "engine/Display/QBAsset.h"
#include "framework/math/Vector2.h"

namespace Quenby::Utilities {
class GameClock;
}

namespace ZellCore::UI {

class ScrollListEntry {
public:
    using Vector2 = Corbel::Framework::Vector2;

    ScrollListEntry(float duration, std::string imageName);
    // The overlay at the screen's centre; no zoom or turn.
    ScrollListEntry(float duration, std::string imageName, std::string overlayName);
    // The overlay at (fx, fy) of the screen; the picture zooms from startScale to endScale and turns from
    // startRotation to endRotation.
    ScrollListEntry(float duration, std::string imageName, std::string overlayName, float fx, float fy,
                    float startScale, float endScale, float startRotation, float endRotation);

    // Both pictures at content priority 2, centred.
    void LoadContent(Quenby::Content::ContentCache& cache);
    // Fully visible at once.
    void Reset();
    void Update(const Quenby::Utilities::GameClock& clock);
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch) const;
    // Within its last fade time.
    bool IsEnding() const { return duration - elapsed < fadeTime; }

    bool IsFadingIn() const { return fadingIn; }
    void SetFadingIn(bool value) { fadingIn = value; }
    void SetFadeTime(float value) { fadeTime = value; }
    const Quenby::Display::QBAsset& Image() const { return image; }
    const Quenby::Display::QBAsset* Overlay() const { return hasOverlay ? &overlay : nullptr; }
    const std::string& ImageName() const { return imageName; }
    const std::string& OverlayName() const { return overlayName; }
    float Elapsed() const { return elapsed; }
    float Duration() const { return duration; }

private:
    Quenby::Display::QBAsset image;
    Quenby::Display::QBAsset overlay;
    bool hasOverlay;
    std::string imageName;
    std::string overlayName;
    float duration;
    float elapsed = 0.0f;
    Vector2 startScale, endScale;
    float startRotation, endRotation;
    float fadeTime = 0.0f;
    bool fadingIn = true;
};

class ScrollList : public Quenby::Components::Activatable {
public:
    explicit ScrollList(float fadeTime);

    // The first entry added shows at once; every entry takes the list's fade time.
    void Add(ScrollListEntry entry);
    void LoadContent(Quenby::Content::ContentCache& cache);
    void Update(const Quenby::Utilities::GameClock& clock);
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch) const;

    bool IsPlaying() const { return enabled; }
    int Current() const { return current; }
    int Previous() const { return previous; }
    const std::vector<ScrollListEntry>& Entries() const { return entries; }

private:
    std::vector<ScrollListEntry> entries;
    int current = 0;
    int previous = -1;
    float fadeTime;
};

}  // namespace ZellCore::UI
