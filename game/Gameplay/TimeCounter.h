#pragma once
// The race's score: the points collected, a floating text per pickup, the value the HUD counts up,
// the finish time rounded to 2 decimals and the level score made from both.
#include <cstdint>

#include "engine/Display/PopupText.h"

namespace ZellCore::Gameplay {

class TimeCounter {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Color = Corbel::Framework::Color;

    static constexpr const char* PointsPrefix = "+";

    TimeCounter() = default;

    void AddPoints(int32_t n, Vector2 position, Color colour, float size);
    int32_t GetScore() const { return ComputeScore(Points, Time); }
    static int32_t ComputeScore(int32_t points, float time);
    // 0 for no time (not finished), NaN or a time of 100 s or more.
    static int32_t TimeBonus(float time);
    void Reset();
    void SetTime(float time);
    // The floating texts move with the drift (the racer's velocity), if given.
    void Update(const Quenby::Utilities::GameClock& clock, Vector2 drift = Vector2(0.0f, 0.0f));
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch) const;

    int32_t GetPoints() const { return Points; }
    int32_t GetShownPoints() const { return ShownPoints; }
    float GetTime() const { return Time; }

    Quenby::Display::PopupTextList Popups;
    int32_t Points = 0;
    int32_t ShownPoints = 0;
    float Time = 0.0f;
};

}  // namespace ZellCore::Gameplay
