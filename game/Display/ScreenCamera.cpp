/*
 * Each update turns horizontal velocity into an eased speed between 0 and 1, which scales how far
 * ahead the base camera is told to look.
 */
#include "game/Display/ScreenCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/Platform/DeviceInfo.h"

namespace ZellCore::Display {

ScreenCamera::ScreenCamera(float initialZoom) : Camera(initialZoom) {
    const int model = Quenby::Platform::DeviceInfo::ModelIndex;
    baseWidth = (model == 5 || model == 10) ? 975.0f : 850.0f;
    OffsetEase = LookAheadSmoothing;
}

void ScreenCamera::SetPosition(Vector2 p) {
    ZoomMultiplier = 1.0f;
    Offset = Vector2(0.0f, 0.0f);
    OffsetTarget = Vector2(0.0f, 0.0f);
    velocity = Vector2(0.0f, 0.0f);
    Camera::SetPosition(p);
}

void ScreenCamera::Update(Quenby::Utilities::GameClock* clock, Quenby::Input::InputState* input) {
    // The negated test also catches NaN, which would otherwise reach the division in
    // FullSpeedLookAhead.
    if (!(ZoomMultiplier >= MinimumZoomMultiplier)) ZoomMultiplier = std::isnan(ZoomMultiplier) ? 1.0f : MinimumZoomMultiplier;
    float t = velocity.X / 6.0f;
    // A velocity of 3 gives 0.5; standing still or moving left gives the floor, 0.1.
    t = std::isnan(t) ? 0.1f : std::clamp(t, 0.1f, 1.0f);
    smoothedSpeed += (t - smoothedSpeed) * 0.1f;
    OffsetTarget.X = FullSpeedLookAhead(ZoomMultiplier) * smoothedSpeed;
    Camera::Update(clock, input);
}

}  // namespace ZellCore::Display
