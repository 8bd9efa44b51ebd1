#pragma once
// The race clock: the race's elapsed seconds, shown beside a clock icon that fades and shrinks into place.
// The remote racer reads the local race time from the race screen's clock.
#include "engine/Display/QBAsset.h"

namespace Quenby::Utilities {
class GameClock;
}

namespace ZellCore::UI {

class RaceHudMarker {
public:
    using Vector2 = Corbel::Framework::Vector2;
    static constexpr const char* IconTexture = "HUD/clock";
    // The time's glyphs are drawn at this part of the icon's scale.
    static constexpr float TextScale = 0.8f;

    RaceHudMarker();
    ~RaceHudMarker();
    RaceHudMarker(const RaceHudMarker&) = delete;
    RaceHudMarker& operator=(const RaceHudMarker&) = delete;

    // The local race time in seconds: the time of the race clock that exists (the race screen's), 0 without one.
    static float RaceTime() { return current_ ? current_->time : 0.0f; }
    void Reset();
    void LoadContent(Quenby::Content::ContentCache& cache);
    // Eases the icon in and advances the time by the frame's seconds.
    void Update(const Quenby::Utilities::GameClock& clock);
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch);

    float GetTime() const { return time; }
    float IconAlpha() const { return icon.Alpha; }
    void SetTime(float value) { time = value; }
    void Advance(float seconds) { time += seconds; }
    const Quenby::Display::QBAsset& Icon() const { return icon; }
    Vector2 TextPosition() const { return textPosition; }

private:
    Quenby::Display::QBAsset icon;
    Vector2 textPosition;
    float time = 0.0f;
    static inline RaceHudMarker* current_ = nullptr;
};

}  // namespace ZellCore::UI
