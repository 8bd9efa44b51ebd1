#pragma once
// The four rating icons, each with a light stripe that sweeps across it every 10 to 15 s, and the current
// level's four time limits that turn a finishing time into a rating: 4 at or under the level's time, 3
// within 3 %, 2 within 6 %, 1 within 15 %, else 0. Limits are kept rounded to hundredths.
#include <array>

#include "engine/Display/QBAsset.h"

namespace Quenby::Utilities {
class GameClock;
}

namespace ZellCore::UI {

class IconSheet {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;

    static constexpr const char* IconTextures[4] = {"UI/rating1", "UI/rating2", "UI/rating3", "UI/rating4"};
    static constexpr const char* ShineTexture = "UI/ratingshine";

    static void LoadContent(Quenby::Content::ContentCache& cache);
    static void Update(const Quenby::Utilities::GameClock& clock);
    static void ResetShine() { shineTime = 0.0f; }
    // Icon 1..4; another number throws IndexOutOfRangeException.
    static void DrawIcon(int number, SpriteBatch& batch, Vector2 position, float alpha, float scale, float rotation);
    static void DrawIcon(int number, SpriteBatch& batch, Vector2 position, float scale);
    static void DrawIcon(int number, SpriteBatch& batch, Vector2 position, float alpha, float scale);

    static void SetLevelTime(float time);
    static int GetRatingForTime(float time);
    static float GetTimeForRating(int rating);

    static float GetTime4() { return time4; }
    static float GetTime3() { return time3; }
    static float GetTime2() { return time2; }
    static float GetTime1() { return time1; }
    static void SetTime4(float v) { time4 = v; }
    static void SetTime3(float v) { time3 = v; }
    static void SetTime2(float v) { time2 = v; }
    static void SetTime1(float v) { time1 = v; }
    static int GetShinePosition() { return shinePosition; }
    static float GetShineTime() { return shineTime; }
    static float GetNextSweepDelay() { return nextSweepDelay; }

private:
    static inline std::array<Quenby::Display::QBAsset, 4> icons;
    static inline Quenby::Display::QBAsset shine;
    static inline float shineTime = 0.0f;
    static inline float sweepDuration = 1.0f;
    static inline float nextSweepDelay = 5.0f;
    static inline int stripeWidth = 20;
    static inline int shinePosition = 0;
    static inline float time4 = 0.0f, time3 = 0.0f, time2 = 0.0f, time1 = 0.0f;
};

}  // namespace ZellCore::UI
