/*
 * Collects points, lets a shown value catch up with them, and computes the score from points and
 * time.
 */
#include "game/Gameplay/TimeCounter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/GameClock.h"

namespace ZellCore::Gameplay {

void TimeCounter::AddPoints(int32_t n, Vector2 position, Color colour, float size) {
    Points = Points + n;
    Popups.Add(PointsPrefix + std::to_string(n), position, colour, size, Quenby::Display::PopupMotion::RiseByValue);
}

// For example, 30 points in 40 s give 6000 + 600 = 6600.
int32_t TimeCounter::ComputeScore(int32_t points, float time) { return TimeBonus(time) + 20 * points; }

int32_t TimeCounter::TimeBonus(float time) {
    if (time == 0.0f || std::isnan(time)) return 0;
    return Quenby::Utilities::TruncateToInt(std::max((100.0 - static_cast<double>(time)) * 100.0, 0.0));
}

void TimeCounter::Reset() {
    Points = ShownPoints = 0;
    Popups.Clear();
}

void TimeCounter::SetTime(float time) {
    Time = static_cast<float>(std::nearbyint(static_cast<double>(time) * 100.0) / 100.0);
    // Ends the count-up at once, so the shown value matches the points.
    ShownPoints = Points;
}

void TimeCounter::Update(const Quenby::Utilities::GameClock& clock, Vector2 drift) {
    Popups.Update(clock, drift);
    // Every second frame closes a tenth of the gap plus 1: a gap of 25 moves by 3. The 1 keeps
    // small gaps closing, and the step never overshoots.
    if (clock.FrameCount() % 2 == 0 && ShownPoints < Points) ShownPoints = ShownPoints + (Points - ShownPoints) / 10 + 1;
}

void TimeCounter::Draw(Corbel::Framework::Graphics::SpriteBatch& batch) const { Popups.Draw(batch); }

}  // namespace ZellCore::Gameplay
